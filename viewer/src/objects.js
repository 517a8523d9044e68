// The objects the viewer offers, in menu order: the packings, one entry per
// pack type, then the built-in polytopes, each sliced alone.
//
// A packing's pack type is the number that quorvel's -p takes and the
// module's packing choice; name is the word in messages; label the menu text.
export const PACK_TYPES = [
  { packType: 1, name: 'hypercubes', label: 'Hypercubes' },
  { packType: 2, name: '24-cells', label: '24-cells' },
  { packType: 3, name: 'pair', label: 'The pair (two 24-cells)' },
  { packType: 4, name: '16-cells', label: '16-cells' },
];

// A polytope's name is the word that quorvel's -P takes and the key of its
// vertices and facets in polytopes.json, which the library's hull writes
// (viewer/wasm/polytope_table.cpp); aliases are other names -P takes for it.
export const POLYTOPES = [
  { name: '5-cell', label: '5-cell (one polytope)' },
  { name: '8-cell', label: '8-cell, tesseract (one polytope)', aliases: ['tesseract'] },
  { name: '16-cell', label: '16-cell (one polytope)' },
  { name: '24-cell', label: '24-cell (one polytope)' },
  { name: '120-cell', label: '120-cell (one polytope)' },
  { name: '600-cell', label: '600-cell (one polytope)' },
];

export const WIDTH_MIN = 1;
export const WIDTH_MAX = 10;

export function packTypeEntry(packType) {
  return PACK_TYPES.find((entry) => entry.packType === packType);
}

// The polytope of a name or alias.
export function polytopeEntry(name) {
  return POLYTOPES.find((entry) => entry.name === name || entry.aliases?.includes(name));
}
