// The objects the viewer offers: one entry per pack type, in menu order. The
// pack type is the number that quorvel's -p takes and the module's packing
// choice; name is the word in messages; label the menu text.
export const PACK_TYPES = [
  { packType: 1, name: 'hypercubes', label: 'Hypercubes' },
  { packType: 2, name: '24-cells', label: '24-cells' },
  { packType: 3, name: 'pair', label: 'The pair (two 24-cells)' },
  { packType: 4, name: '16-cells', label: '16-cells' },
];

export const WIDTH_MIN = 1;
export const WIDTH_MAX = 10;

export function packTypeEntry(packType) {
  return PACK_TYPES.find((entry) => entry.packType === packType);
}
