// The faces' tones: the faces and edges found in a triangle soup written as
// the module writes it, and the contrast of the tones chosen where the
// lights alone leave faces alike.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FaceTones } from '../src/tones.js';

// A box from corner lo to hi as one shell: six quadrilaterals, each as the
// fan (f0, f1, f2), (f0, f2, f3) with its outward normal.
function box(lo, hi, colour) {
  const at = (x, y, z) => [[lo[0], hi[0]][x], [lo[1], hi[1]][y], [lo[2], hi[2]][z]];
  // Each face by its outward normal and its corners counterclockwise seen
  // from outside.
  const faces = [
    [[-1, 0, 0], [at(0, 0, 0), at(0, 0, 1), at(0, 1, 1), at(0, 1, 0)]],
    [[1, 0, 0], [at(1, 0, 0), at(1, 1, 0), at(1, 1, 1), at(1, 0, 1)]],
    [[0, -1, 0], [at(0, 0, 0), at(1, 0, 0), at(1, 0, 1), at(0, 0, 1)]],
    [[0, 1, 0], [at(0, 1, 0), at(0, 1, 1), at(1, 1, 1), at(1, 1, 0)]],
    [[0, 0, -1], [at(0, 0, 0), at(0, 1, 0), at(1, 1, 0), at(1, 0, 0)]],
    [[0, 0, 1], [at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1)]],
  ];
  const positions = [];
  const normals = [];
  const colours = [];
  for (const [normal, [a, b, c, d]] of faces)
    for (const corner of [a, b, c, a, c, d]) {
      positions.push(...corner);
      normals.push(...normal);
      colours.push(...colour);
    }
  return { positions, normals, colours };
}

// The shells joined as the module's buffers are.
function soup(shells) {
  const positions = shells.flatMap((s) => s.positions);
  const starts = [0];
  for (const s of shells) starts.push(starts.at(-1) + s.positions.length / 3);
  const tones = new FaceTones();
  tones.build(new Float32Array(positions), new Float32Array(shells.flatMap((s) => s.normals)),
    new Float32Array(shells.flatMap((s) => s.colours)), positions.length / 3, new Uint32Array(starts));
  return tones;
}

// Each face's neighbours, for the faces not hidden that stand for
// themselves, by shell (A, B, C) and outward normal: { 'A-x': ['A+z', ...] }.
function neighbourList(tones) {
  const name = (f) => 'ABC'[Math.floor(f / 6)] + ['x', 'y', 'z'].map((axis, k) => {
    const n = tones.faceNormal[3 * f + k];
    return n > 0.5 ? `+${axis}` : n < -0.5 ? `-${axis}` : '';
  }).join('');
  const list = {};
  for (let f = 0; f < tones.faceCount; f++) {
    if (tones.hidden[f] || tones.root[f] !== f) continue;
    // A face that stands for others may list a neighbour more than once.
    list[name(f)] = [...new Set(Array.from(tones.neighbours.subarray(tones.neighbourStart[f], tones.neighbourStart[f + 1]), name))].sort();
  }
  return list;
}

const sorted = (list) => Object.fromEntries(Object.entries(list).map(([face, around]) => [face, around.sort()]));
const ORANGE = [1, 0.6, 0.2];
const BLUE = [0.6, 0.8, 1];

test('faces meet along edges within a shell and across shells; glued faces are hidden', () => {
  // Three unit cubes in an L: A at the origin, B beside it along x, C along
  // y. A's +x and B's -x faces are glued, as are A's +y and C's -y.
  const cubes = (colourB) => soup([box([0, 0, 0], [1, 1, 1], ORANGE), box([1, 0, 0], [2, 1, 1], colourB),
    box([0, 1, 0], [1, 2, 1], ORANGE)]);
  const one = cubes(ORANGE);
  assert.equal(one.faceCount, 18);
  assert.deepEqual([...one.hidden.subarray(0, 18)].flatMap((h, f) => (h ? [f] : [])), [1, 3, 6, 14]);
  // In one colour, faces side by side in a plane are one face: the L prism
  // of eight faces. Its top and bottom meet all six sides, each side the
  // two beside it; B's +y and C's +x meet in the inner corner.
  const sides = ['A-x', 'C+y', 'C+x', 'B+y', 'B+x', 'A-y'];
  const prism = { 'A-z': [...sides], 'A+z': [...sides] };
  sides.forEach((side, k) => { prism[side] = ['A-z', 'A+z', sides[(k + 5) % 6], sides[(k + 1) % 6]]; });
  assert.deepEqual(neighbourList(one), sorted(prism));
  // With B in another colour, its faces stand alone; two faces in one plane
  // need no tone between them, so B's -y, -z and +z meet only B's faces.
  const two = neighbourList(cubes(BLUE));
  assert.deepEqual(two['B-y'], ['B+x', 'B+z', 'B-z']);
  assert.deepEqual(two['B+y'], ['B+x', 'B+z', 'B-z', 'C+x']);
  assert.deepEqual(two['A-y'], ['A+z', 'A-x', 'A-z']);
});

// The relative luminance that the material draws for face f of tones with
// its tone, lit only by an even sky of irradiance e: c e / pi per channel.
function drawn(tones, f, e) {
  const weights = [0.2126, 0.7152, 0.0722];
  return weights.reduce((sum, w, k) => sum + w * Math.min(1, tones.faceTone[f] * tones.faceColour[3 * f + k] * e / Math.PI), 0);
}

test('faces that an even light leaves alike get tones 1.5:1 apart', () => {
  // Under a sky of one colour every face is lit alike; seen from a corner,
  // three faces of a cube show, each meeting the other two.
  const e = 2.5;
  const lights = { up: [0, 1, 0], sky: [e, e, e], ground: [e, e, e], directions: [] };
  for (const eye of [[5, 6, 7], [-5, 6, 7], [5, -6, -7], [-3, 8, -9]]) {
    const cube = soup([box([-1, -1, -1], [1, 1, 1], ORANGE)]);
    cube.choose(eye, lights);
    const seen = [];
    for (let f = 0; f < 6; f++) {
      const facing = [0, 1, 2].reduce((s, k) => s + cube.faceNormal[3 * f + k] * eye[k], 0) > 1;
      assert.equal(Boolean(cube.visible[f]), facing, `${eye}: face ${f}`);
      if (facing) seen.push(drawn(cube, f, e));
    }
    assert.equal(seen.length, 3);
    for (const a of seen)
      for (const b of seen) {
        if (a === b) continue;
        const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
        assert.ok(ratio >= 1.5, `${eye}: ${seen.map((y) => y.toFixed(3))}`);
      }
  }
});
