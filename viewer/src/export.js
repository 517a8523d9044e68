// Export of the current section in the library's mesh layout: every shell
// (a cell cut with volume) keeps vertices of its own, its faces split into
// fans of triangles, and the shells of one texture class are drawn together
// with that class's material, "tx1" or "tx2", its colour the base colour.
// Written by three.js's binary glTF and STL exporters; the glTF file holds a
// mesh per class where the library's holds one mesh with a primitive per class.
import * as THREE from 'three';
import { GLTFExporter } from 'three/addons/exporters/GLTFExporter.js';
import { STLExporter } from 'three/addons/exporters/STLExporter.js';

// The section as a group of one mesh per texture class that has shells,
// from the exact shells of an update.
export function sectionMesh(shells, classColours) {
  const group = new THREE.Group();
  group.name = 'section';
  for (const texture of [1, 2]) {
    const positions = [];
    const indices = [];
    for (const shell of shells) {
      if (shell.texture !== texture) continue;
      const base = positions.length / 3;
      positions.push(...shell.vertices);
      for (const face of shell.faces)
        for (let i = 1; i + 1 < face.length; i++) indices.push(base + face[0], base + face[i], base + face[i + 1]);
    }
    if (indices.length === 0) continue;
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.Float32BufferAttribute(positions, 3));
    geometry.setIndex(new THREE.Uint32BufferAttribute(indices, 1));
    const [r, g, b] = classColours[texture - 1];
    const material = new THREE.MeshStandardMaterial({ metalness: 0, roughness: 1 });
    material.color.setRGB(r, g, b, THREE.LinearSRGBColorSpace);
    material.name = `tx${texture}`;
    const mesh = new THREE.Mesh(geometry, material);
    mesh.name = `tx${texture}`;
    group.add(mesh);
  }
  return group;
}

export function disposeMesh(group) {
  for (const mesh of group.children) {
    mesh.geometry.dispose();
    mesh.material.dispose();
  }
}

// The mesh as a binary glTF file (ArrayBuffer).
export function toGlb(mesh) {
  return new GLTFExporter().parseAsync(mesh, { binary: true });
}

// The mesh as a binary STL file (ArrayBuffer).
export function toStl(mesh) {
  mesh.updateMatrixWorld(true);
  return new STLExporter().parse(mesh, { binary: true }).buffer;
}

export function download(data, name, type) {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
