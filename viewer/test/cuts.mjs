// Cuts that the tests share: every pack type, tilted normals, cuts through
// vertices and facets of the cells, and one that meets nothing.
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
  { packType: 1, width: 3, point: [0, 0, 0, 20], normal: [0, 0, 0, 1] },
];

export function cutLine(cut) {
  return `${cut.packType} ${cut.width} ${cut.point.join(',')} ${cut.normal.join(',')}`;
}

export function cutHash(cut) {
  return `#p=${cut.packType}&n=${cut.width}&point=${cut.point.join(',')}&normal=${cut.normal.join(',')}`;
}
