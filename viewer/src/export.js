// Export of the current section: one mesh per shell (a cell cut with
// volume) in its class's colour, written by three.js's binary glTF and STL
// exporters.
import * as THREE from 'three';
import { GLTFExporter } from 'three/addons/exporters/GLTFExporter.js';
import { STLExporter } from 'three/addons/exporters/STLExporter.js';

// The section as a group of shell meshes, from the buffers of an update.
export function sectionGroup(buffers, classColours) {
  const materials = classColours.map((rgb, k) => {
    const material = new THREE.MeshStandardMaterial({ metalness: 0, roughness: 0.6 });
    material.color.setRGB(rgb[0], rgb[1], rgb[2], THREE.SRGBColorSpace);
    material.name = `class ${k + 1}`;
    return material;
  });
  const group = new THREE.Group();
  group.name = 'section';
  const starts = buffers.shellStarts;
  for (let s = 0; s + 1 < starts.length; s++) {
    const from = starts[s] * 3;
    const to = starts[s + 1] * 3;
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(buffers.positions.slice(from, to), 3));
    geometry.setAttribute('normal', new THREE.BufferAttribute(buffers.normals.slice(from, to), 3));
    const c = buffers.colours;
    const texture = classColours.findIndex(
      (rgb) => Math.abs(rgb[0] - c[from]) < 1e-6 && Math.abs(rgb[1] - c[from + 1]) < 1e-6 && Math.abs(rgb[2] - c[from + 2]) < 1e-6,
    );
    const mesh = new THREE.Mesh(geometry, materials[Math.max(texture, 0)]);
    mesh.name = `shell ${s}`;
    group.add(mesh);
  }
  return group;
}

export function disposeGroup(group) {
  group.traverse((object) => object.geometry?.dispose());
}

// The group as a binary glTF file (ArrayBuffer).
export function toGlb(group) {
  return new GLTFExporter().parseAsync(group, { binary: true });
}

// The group as a binary STL file (ArrayBuffer).
export function toStl(group) {
  group.updateMatrixWorld(true);
  const view = new STLExporter().parse(group, { binary: true });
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
