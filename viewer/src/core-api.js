// The section module's calls, over the WebAssembly module's exports. The
// views returned by sections() look straight into the module's memory and
// hold until the next update.

const FLAG_LINES = 1;
const FLAG_EXACT = 2;

// Splits the exact layout (per shell: cell number, texture class, vertex
// count, face count, x, y, z per vertex, then per face its size and vertex
// indices) into shells.
export function splitShells(flat) {
  const shells = [];
  for (let i = 0; i < flat.length;) {
    const [cell, texture, vertexCount, faceCount] = flat.slice(i, i + 4);
    i += 4;
    const vertices = Array.from(flat.slice(i, i + 3 * vertexCount));
    i += 3 * vertexCount;
    const faces = [];
    for (let k = 0; k < faceCount; k++) {
      const size = flat[i];
      faces.push(Array.from(flat.slice(i + 1, i + 1 + size)));
      i += 1 + size;
    }
    shells.push({ cell, texture, vertices, faces });
  }
  return shells;
}

// A polytope of polytopes.json ({ vertices: [[x, y, z, w], ...], facets:
// [[polygon, ...], ...] }) in the flat layout of the module's
// qv_set_polytope: vertex count, coordinates, facet count, then per facet
// its polygon count and per polygon its size and vertex indices.
export function flattenPolytope({ vertices, facets }) {
  const flat = [vertices.length, ...vertices.flat(), facets.length];
  for (const facet of facets) {
    flat.push(facet.length);
    for (const polygon of facet) flat.push(polygon.length, ...polygon);
  }
  return flat;
}

export class SectionCore {
  constructor(module) {
    this.module = module;
    this.params = module._qv_malloc_doubles(8);
  }

  // Pack type and width; gives null, or the reason the module refused them.
  setPacking(packType, width) {
    const code = this.module._qv_set_packing(packType, width);
    return code === 0 ? null : code === 1 ? 'unknown pack type' : 'bad width';
  }

  // One polytope of polytopes.json as the only cell; gives null, or the
  // reason the module refused it.
  setPolytope(polytope) {
    const m = this.module;
    const flat = flattenPolytope(polytope);
    const data = m._qv_malloc_doubles(flat.length);
    try {
      m.HEAPF64.set(flat, data / 8);
      return m._qv_set_polytope(data, flat.length) === 0 ? null : 'bad polytope data';
    } finally {
      m._free(data);
    }
  }

  // Cuts the packing or polytope; lines also refills the projected cells, exact keeps the
  // sections' vertices in double. Gives the number of cells cut with volume,
  // the number of cells, and the range of offsets along the unit normal,
  // relative to the point, in which the cut meets the cells.
  update(point, normal, { lines = true, exact = false } = {}) {
    const m = this.module;
    m.HEAPF64.set([...point, ...normal], this.params / 8);
    const shells = m._qv_update(this.params, (lines ? FLAG_LINES : 0) | (exact ? FLAG_EXACT : 0));
    const info = new Float64Array(m.HEAPF64.buffer, m._qv_buffer(5), 2);
    return { shells, cells: m._qv_count(4), low: info[0], high: info[1] };
  }

  // Views of the last update's buffers.
  buffers() {
    const m = this.module;
    const buffer = m.HEAPF32.buffer;
    const corners = m._qv_count(0);
    const linePoints = m._qv_count(1);
    const shells = m._qv_count(2);
    return {
      corners,
      linePoints,
      positions: new Float32Array(buffer, m._qv_buffer(0), corners * 3),
      normals: new Float32Array(buffer, m._qv_buffer(1), corners * 3),
      colours: new Float32Array(buffer, m._qv_buffer(2), corners * 3),
      lines: new Float32Array(buffer, m._qv_buffer(3), linePoints * 3),
      shellStarts: new Uint32Array(buffer, m._qv_buffer(4), shells + 1),
    };
  }

  // The exact sections of the last update made with exact, in the layout
  // that splitShells reads.
  exact() {
    const m = this.module;
    return new Float64Array(m.HEAPF64.buffer, m._qv_buffer(6), m._qv_count(3));
  }

  // The colour of texture class 1 or 2, as r, g, b from 0 to 1.
  classColour(texture) {
    return [0, 1, 2].map((c) => this.module._qv_class_colour(texture, c));
  }
}
