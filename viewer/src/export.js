// Export of the current section in the library's mesh layout: every shell
// (a cell cut with volume) keeps vertices of its own, its faces split into
// fans of triangles, and the shells of one texture class are drawn together
// with that class's material, "tx1" or "tx2", its colour the base colour.
// Written by three.js's binary glTF and STL exporters; the glTF file holds a
// mesh per class where the library's holds one mesh with a primitive per class.
import {
  BufferGeometry, Float32BufferAttribute, Group, LinearSRGBColorSpace, Mesh, MeshStandardMaterial, Uint32BufferAttribute,
} from 'three';
import { GLTFExporter } from 'three/addons/exporters/GLTFExporter.js';
import { STLExporter } from 'three/addons/exporters/STLExporter.js';

// The section as a group of one mesh per texture class that has shells,
// from the exact shells of an update.
export function sectionMesh(shells, classColours) {
  const group = new Group();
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
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new Float32BufferAttribute(positions, 3));
    geometry.setIndex(new Uint32BufferAttribute(indices, 1));
    const [r, g, b] = classColours[texture - 1];
    const material = new MeshStandardMaterial({ metalness: 0, roughness: 1 });
    material.color.setRGB(r, g, b, LinearSRGBColorSpace);
    material.name = `tx${texture}`;
    const mesh = new Mesh(geometry, material);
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

// The mesh as a binary STL file (ArrayBuffer), its 80-byte header holding
// header (the command line that writes the same section), cut to fit.
export function toStl(mesh, header = '') {
  mesh.updateMatrixWorld(true);
  const view = new STLExporter().parse(mesh, { binary: true });
  const bytes = new Uint8Array(view.buffer, view.byteOffset, view.byteLength);
  bytes.fill(0, 0, 80);
  // An STL header that begins with "solid" reads as a text file to some readers.
  const text = new TextEncoder().encode(header.replace(/^solid/, '_solid')).subarray(0, 80);
  bytes.set(text, 0);
  return view.buffer;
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
