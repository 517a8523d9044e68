// Cuts that the tests share: every pack type and every built-in polytope,
// tilted normals, cuts through vertices and facets of the cells, and one
// that meets nothing. A cut names a packing by packType and width, or a
// polytope by its name.
export const CUTS = [
  { packType: 1, width: 3, point: [0, 0, 0, 0], normal: [0, 0, 0, 1] },
  { packType: 1, width: 3, point: [0, 0, 0, 0.5], normal: [1, 2, 3, 4] },
  { packType: 1, width: 2, point: [0, 0, 0, 0], normal: [1, 1, 1, 1] },
  { packType: 1, width: 4, point: [-1, 0.25, 0, 0.5], normal: [0.3, -1, 0.2, 2] },
  { packType: 2, width: 3, point: [0, 0, 0, 0.5], normal: [1, 2, 3, 4] },
  { packType: 2, width: 2, point: [0, 0, 0, 0], normal: [0, 0, 1, 1] },
  { packType: 2, width: 1, point: [0, 0, 0, 0], normal: [0, 0, 0, 1] },
  { packType: 3, width: 1, point: [0, 0, 0, 0.5], normal: [0, 0, 0, 1] },
  { packType: 3, width: 1, point: [0.1, 0, 0, 0], normal: [1, 1, 0, 2] },
  { packType: 4, width: 2, point: [0, 0, 0, 0.5], normal: [1, 2, 3, 4] },
  { packType: 4, width: 3, point: [0.2, 0, 0, 0], normal: [0, 0, 0, 1] },
  // Through three of the five vertices.
  { polytope: '5-cell', point: [0, 0, 0, 0], normal: [0, 0, 0, 1] },
  { polytope: '8-cell', point: [0, 0, 0, 0], normal: [1, 1, 1, 1] },
  { polytope: '16-cell', point: [0, 0, 0.5, 0], normal: [1, -2, 3, -4] },
  { polytope: '24-cell', point: [0, 0, 0, 0.5], normal: [1, 2, 3, 4] },
  // In the hyperplane x + y = 2 of a facet: the section is that octahedron.
  { polytope: '24-cell', point: [1, 1, 0, 0], normal: [1, 1, 0, 0] },
  { polytope: '120-cell', point: [0, 0, 0, 0.5], normal: [1, 2, 3, 4] },
  { polytope: '600-cell', point: [0, 0, 0, 0], normal: [1, 2, 3, 4] },
  // Just below the vertex (0, 0, 0, 2), across its twelve edges.
  { polytope: '600-cell', point: [0, 0, 0, 1.9], normal: [0, 0, 0, 1] },
  { polytope: '600-cell', point: [0.3, 0, 0, 0], normal: [2, 0, -1, 0.5] },
  // Beyond the vertex (0, 0, 0, 2).
  { polytope: '16-cell', point: [0, 0, 0, 2.5], normal: [0, 0, 0, 1] },
  { packType: 1, width: 3, point: [0, 0, 0, 20], normal: [0, 0, 0, 1] },
];

// The object's options of quorvel: -P NAME, or -p TYPE -n WIDTH.
export function objectArgs(cut) {
  return cut.polytope ? ['-P', cut.polytope] : ['-p', String(cut.packType), '-n', String(cut.width)];
}

// The cut as a line of section_table's input.
export function cutLine(cut) {
  const object = cut.polytope ? `P ${cut.polytope}` : `${cut.packType} ${cut.width}`;
  return `${object} ${cut.point.join(',')} ${cut.normal.join(',')}`;
}

export function cutHash(cut) {
  const object = cut.polytope ? `P=${cut.polytope}` : `p=${cut.packType}&n=${cut.width}`;
  return `#${object}&point=${cut.point.join(',')}&normal=${cut.normal.join(',')}`;
}
