// The WebAssembly module against the native library: for each cut the same
// cells cut with volume, with the same texture classes, vertex and face
// counts and faces, and vertices equal to 1e-12.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { SectionCore, splitShells } from '../src/core-api.js';
import { CUTS, cutLine } from './cuts.mjs';

const wasmDir = process.env.QUORVEL_WASM_DIR;
const sectionTable = process.env.QUORVEL_SECTION_TABLE;

async function loadModule() {
  const { default: create } = await import(path.join(wasmDir, 'quorvel_core.js'));
  const module = await create({ wasmBinary: fs.readFileSync(path.join(wasmDir, 'quorvel_core.wasm')) });
  return new SectionCore(module);
}

// A face as a cycle: rotated to begin at its smallest index, since where a
// polygon's listing begins does not change the polygon.
function cycle(face) {
  const start = face.indexOf(Math.min(...face));
  return [...face.slice(start), ...face.slice(0, start)];
}

// The shells of a flat layout, each face as a cycle.
function shells(flat) {
  return splitShells(flat).map((shell) => ({ ...shell, faces: shell.faces.map(cycle) }));
}

test('the module gives the native library\'s section polyhedra', { skip: !wasmDir || !sectionTable }, async () => {
  const core = await loadModule();
  const native = execFileSync(sectionTable, { input: CUTS.map(cutLine).join('\n') + '\n', encoding: 'utf8' })
    .trim().split('\n').map((line) => shells(JSON.parse(line)));
  let compared = 0;
  CUTS.forEach((cut, c) => {
    const where = cutLine(cut);
    assert.equal(core.setPacking(cut.packType, cut.width), null, where);
    const result = core.update(cut.point, cut.normal, { exact: true });
    const wasm = shells(core.exact());
    assert.equal(result.shells, native[c].length, `${where}: cells cut with volume`);
    assert.deepEqual(wasm.map((s) => [s.cell, s.texture]), native[c].map((s) => [s.cell, s.texture]), where);
    wasm.forEach((shell, s) => {
      const expected = native[c][s];
      assert.deepEqual(shell.faces, expected.faces, `${where}, cell ${shell.cell}: faces`);
      assert.equal(shell.vertices.length, expected.vertices.length, `${where}, cell ${shell.cell}: vertices`);
      shell.vertices.forEach((x, k) =>
        assert.ok(Math.abs(x - expected.vertices[k]) <= 1e-12, `${where}, cell ${shell.cell}: coordinate ${k}: ${x} vs ${expected.vertices[k]}`));
      compared++;
    });
  });
  // The table is not vacuous: most cuts meet cells, the last meets none.
  assert.ok(compared > 100, `only ${compared} sections compared`);
  assert.equal(native.at(-1).length, 0);
});

test('the range of offsets is where the cut meets the packing', { skip: !wasmDir }, async () => {
  // Hypercubes of width 2 fill [-2, 2]^4; along (1, 1, 1, 1)/2 their
  // vertices reach offsets from -4 to 4, so from the point 0,0,0,1 (offset
  // 0.5) the cut meets them for shifts from -4.5 to 3.5.
  const core = await loadModule();
  core.setPacking(1, 2);
  const { low, high } = core.update([0, 0, 0, 1], [1, 1, 1, 1]);
  assert.ok(Math.abs(low + 4.5) < 1e-12 && Math.abs(high - 3.5) < 1e-12, `${low} ${high}`);
  // Past either end nothing is cut; just inside it, one corner cell is.
  assert.equal(core.update([0, 0, 0, 1 - 2 * 4.5 - 1e-9], [1, 1, 1, 1]).shells, 0);
  assert.equal(core.update([0, 0, 0, 1 - 2 * 4.4], [1, 1, 1, 1]).shells, 1);
});
