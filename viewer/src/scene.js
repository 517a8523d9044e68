// The three.js side: one mesh for the whole section and one set of line
// segments for the projected cells, whose GPU buffers are reused from update
// to update and grow only when a section outgrows them.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

// A buffer geometry with growable attributes of three floats per item.
class ReusedGeometry {
  constructor(names) {
    this.names = names;
    this.capacity = 0;
    this.count = 0;
    this.geometry = new THREE.BufferGeometry();
    this.grow(1024);
  }

  // Room for at least count items, in a new geometry: that frees the old
  // GPU buffers with the old geometry.
  grow(count) {
    let capacity = Math.max(1024, this.capacity);
    while (capacity < count) capacity *= 2;
    this.geometry.dispose();
    this.geometry = new THREE.BufferGeometry();
    for (const name of this.names) {
      const attribute = new THREE.BufferAttribute(new Float32Array(capacity * 3), 3);
      attribute.setUsage(THREE.DynamicDrawUsage);
      this.geometry.setAttribute(name, attribute);
    }
    this.capacity = capacity;
  }

  // Copies count items of each source view (in names order) to the GPU.
  set(count, sources) {
    if (count > this.capacity) this.grow(count);
    this.names.forEach((name, i) => {
      const attribute = this.geometry.getAttribute(name);
      attribute.array.set(sources[i]);
      attribute.clearUpdateRanges();
      attribute.addUpdateRange(0, count * 3);
      attribute.needsUpdate = true;
    });
    this.geometry.setDrawRange(0, count);
    this.count = count;
  }
}

export class SectionScene {
  constructor(canvas) {
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: true });
    this.renderer.setPixelRatio(window.devicePixelRatio || 1);
    this.renderer.setClearColor(0xffffff);
    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera(40, 1, 0.01, 1000);
    this.camera.position.set(6, 4, 10);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.addEventListener('change', () => this.requestRender());

    this.scene.add(new THREE.HemisphereLight(0xffffff, 0x8090a0, 1.6));
    const light = new THREE.DirectionalLight(0xffffff, 1.6);
    light.position.set(0.5, 1, 0.8);
    this.camera.add(light);
    this.scene.add(this.camera);

    this.section = new ReusedGeometry(['position', 'normal', 'color']);
    this.sectionMaterial = new THREE.MeshLambertMaterial({ vertexColors: true, side: THREE.DoubleSide });
    this.sectionMesh = new THREE.Mesh(this.section.geometry, this.sectionMaterial);
    // The faces sit a little behind their depth, so that the edges and cell
    // lines on them win the depth test instead of flickering into dashes.
    this.sectionMaterial.polygonOffset = true;
    this.sectionMaterial.polygonOffsetFactor = 1;
    this.sectionMaterial.polygonOffsetUnits = 1;
    this.edges = new ReusedGeometry(['position']);
    this.edgeMaterial = new THREE.LineBasicMaterial({ color: 0x141414 });
    this.edgeMesh = new THREE.LineSegments(this.edges.geometry, this.edgeMaterial);
    this.edgeMesh.frustumCulled = false;
    this.scene.add(this.edgeMesh);
    this.lines = new ReusedGeometry(['position']);
    this.lineMaterial = new THREE.LineBasicMaterial({ color: 0x303040, transparent: true, opacity: 0.35 });
    this.lineMesh = new THREE.LineSegments(this.lines.geometry, this.lineMaterial);
    // The draw ranges change every update; bounds are computed for framing only.
    this.sectionMesh.frustumCulled = false;
    this.lineMesh.frustumCulled = false;
    this.scene.add(this.sectionMesh, this.lineMesh);

    this.pending = false;
    this.resize();
    new ResizeObserver(() => this.resize()).observe(canvas);
  }

  resize() {
    const canvas = this.renderer.domElement;
    const width = canvas.clientWidth || 1;
    const height = canvas.clientHeight || 1;
    this.renderer.setSize(width, height, false);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
    this.requestRender();
  }

  // Takes the buffers of an update; lines only when the update refilled them.
  setSection(buffers, withLines) {
    this.section.set(buffers.corners, [buffers.positions, buffers.normals, buffers.colours]);
    this.sectionMesh.geometry = this.section.geometry;
    this.edges.set(buffers.edgePoints, [buffers.edges]);
    this.edgeMesh.geometry = this.edges.geometry;
    if (withLines) {
      this.lines.set(buffers.linePoints, [buffers.lines]);
      this.lineMesh.geometry = this.lines.geometry;
    }
    this.requestRender();
  }

  setTheme(theme) {
    const dark = theme === 'dark';
    this.renderer.setClearColor(dark ? 0x15171c : 0xffffff);
    this.lineMaterial.color.set(dark ? 0xc8d0e0 : 0x303040);
    this.edgeMaterial.color.set(dark ? 0x050505 : 0x141414);
    document.documentElement.dataset.theme = theme;
    this.requestRender();
  }

  setLinesVisible(visible) {
    this.lineMesh.visible = visible;
    this.requestRender();
  }

  // The box around what is shown, from the used part of the buffers.
  bounds() {
    const box = new THREE.Box3();
    const point = new THREE.Vector3();
    for (const array of this.shownPositions())
      for (let i = 0; i < array.length; i += 3) box.expandByPoint(point.fromArray(array, i));
    return box;
  }

  // The used parts of the position buffers of what is shown.
  shownPositions() {
    const parts = [this.section];
    if (this.lineMesh.visible) parts.push(this.lines);
    return parts.map((reused) => reused.geometry.getAttribute('position').array.subarray(0, reused.count * 3));
  }

  // Points the camera at the middle of what is shown, from its present
  // direction, at the nearest distance at which every point of it lies
  // inside the view with a small margin.
  frame() {
    const box = this.bounds();
    if (box.isEmpty()) return;
    const centre = box.getCenter(new THREE.Vector3());
    const direction = this.camera.position.clone().sub(this.controls.target).normalize();
    if (direction.lengthSq() === 0) direction.set(0.5, 0.35, 0.8).normalize();
    const right = new THREE.Vector3().crossVectors(this.camera.up, direction).normalize();
    const up = new THREE.Vector3().crossVectors(direction, right);
    const tanY = Math.tan(THREE.MathUtils.degToRad(this.camera.fov) / 2) * 0.92;
    const tanX = tanY * this.camera.aspect;
    let distance = 0;
    for (const array of this.shownPositions())
      for (let i = 0; i < array.length; i += 3) {
        const x = array[i] - centre.x;
        const y = array[i + 1] - centre.y;
        const z = array[i + 2] - centre.z;
        const along = x * direction.x + y * direction.y + z * direction.z;
        const across = Math.abs(x * right.x + y * right.y + z * right.z);
        const high = Math.abs(x * up.x + y * up.y + z * up.z);
        distance = Math.max(distance, along + across / tanX, along + high / tanY);
      }
    distance = Math.max(distance, 1);
    const depth = box.getSize(new THREE.Vector3()).length();
    this.controls.target.copy(centre);
    this.camera.position.copy(centre).addScaledVector(direction, distance);
    this.camera.near = Math.max(distance - depth, distance / 1000);
    this.camera.far = distance + depth;
    this.camera.updateProjectionMatrix();
    this.controls.update();
    this.requestRender();
  }

  requestRender() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.renderer.render(this.scene, this.camera);
    });
  }

  // Renders at once, for timing: the GPU work of an update is then done.
  renderNow() {
    this.renderer.render(this.scene, this.camera);
  }
}
