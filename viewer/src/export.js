// Export of the current section in the library's mesh layout: every shell
// (a cell cut with volume) keeps vertices of its own, its faces split into
// fans of triangles, and the shells of one texture class form one primitive
// with that class's material, "tx1" or "tx2", its colour the base colour.
// Written by three.js's binary glTF and STL exporters.
import * as THREE from 'three';
import { GLTFExporter } from 'three/addons/exporters/GLTFExporter.js';
import { STLExporter } from 'three/addons/exporters/STLExporter.js';

// The section as one mesh, from the exact shells of an update.
export function sectionMesh(shells, classColours) {
  const positions = [];
  const indices = [];
  const geometry = new THREE.BufferGeometry();
  const materials = [];
  for (const texture of [1, 2]) {
    const first = indices.length;
    for (const shell of shells) {
      if (shell.texture !== texture) continue;
      const base = positions.length / 3;
      positions.push(...shell.vertices);
      for (const face of shell.faces)
        for (let i = 1; i + 1 < face.length; i++) indices.push(base + face[0], base + face[i], base + face[i + 1]);
    }
    if (indices.length === first) continue;
    const [r, g, b] = classColours[texture - 1];
    const material = new THREE.MeshStandardMaterial({ metalness: 0, roughness: 1 });
    material.color.setRGB(r, g, b, THREE.LinearSRGBColorSpace);
    material.name = `tx${texture}`;
    geometry.addGroup(first, indices.length - first, materials.length);
    materials.push(material);
  }
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(positions, 3));
  geometry.setIndex(new THREE.Uint32BufferAttribute(indices, 1));
  const mesh = new THREE.Mesh(geometry, materials);
  mesh.name = 'section';
  return mesh;
}

export function disposeMesh(mesh) {
  mesh.geometry.dispose();
  for (const material of mesh.material) material.dispose();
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
