// The uniform polytopes in the viewer: diagrams read with quorvel's own
// messages, the files computed at build time cut as quorvel cuts them, and
// the page's family menu, diagram field and P= address.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { SectionCore, splitShells } from '../src/core-api.js';
import { commandLine } from '../src/params.js';
import { checkDiagram, productPolytope, readUniform, uniformFamilies, uniformFile } from '../src/uniform.js';
import { findChromium, loadPage, openViewer } from './browser.mjs';

const quorvel = process.env.QUORVEL_BINARY;
const wasmDir = process.env.QUORVEL_WASM_DIR;
const skipPage = !process.env.QUORVEL_VIEWER_DIST || !findChromium() || !quorvel;

// quorvel's message for -P text, without its "quorvel: error: option -P: ",
// or '' when it takes the text.
function quorvelMessage(text) {
  const run = spawnSync(quorvel, ['-P', text, '-o', '/dev/null', '0,0,0,0', '0,0,0,1'], { encoding: 'utf8' });
  return run.status === 0 ? '' : run.stderr.trim().replace(/^quorvel: error: option -P: /, '');
}

test('diagrams read as quorvel -P reads them, with its messages', { skip: !quorvel }, () => {
  const cases = [
    // Taken, a branch 2 or a space separating components.
    'x3x3o5o', 'o5o3x3x', 'x3o3o2x', 'x  x3o4o', 'x5o x7o', 'x1000o x3o',
    // Bad nodes and branches.
    'x3y3o3o', 'x3o3oo3o', 'x3o3o3', 'x1o3o3o', 'x1001o x3o', 'x0o3o3o',
    // Groups that are not finite, too many mirrors, too few spanned.
    'x7o3o3o', 'x3o3o9o', 'x4o4o x', 'x3o3o3o3o', 'x3o3o x x', 'x3o3o', 'o3o3o3o', 'x3o o3o',
  ];
  for (const text of cases) {
    const expected = quorvelMessage(text);
    assert.notEqual(expected.includes('not a built-in polytope'), true, `${text} should read as a diagram`);
    assert.equal(checkDiagram(text).error ?? '', expected, text);
  }
  // Spaces and branches 2 come out as single spaces.
  assert.equal(checkDiagram('x3o3o2x').diagram, 'x3o3o x');
  assert.equal(checkDiagram(' x  x3o4o ').diagram, 'x x3o4o');
});

test('names and diagrams find their files or are built in the page', () => {
  assert.deepEqual(readUniform('Truncated 600-cell'), { value: 'truncated 600-cell' });
  assert.deepEqual(readUniform('o5o3x3x'), { value: 'o5o3x3x' });
  // The two readings of one diagram are one polytope: one file.
  assert.equal(uniformFile('o5o3x3x'), uniformFile('x3x3o5o'));
  assert.equal(uniformFile('x3x3o5o'), uniformFile('truncated 600-cell'));
  // Segments and polygons in any order are built in the page.
  assert.deepEqual(readUniform('x  x3o x'), { value: 'x x3o x' });
  assert.deepEqual(readUniform('x2x5o2x'), { value: 'x x5o x' });
  assert.equal(uniformFile('x x3o x'), undefined);
  // Two segments side by side in x, y or z, w are the square x4o.
  assert.deepEqual(readUniform('x x x3o'), { value: 'x4o x3o' });
  assert.deepEqual(readUniform('x3o x x'), { value: 'x3o x4o' });
  assert.equal(uniformFile(readUniform('x x x x').value), uniformFile('x4o x4o'));
  // Duoprisms beyond the table are built in the page, as diagrams or names,
  // up to what the module holds.
  assert.deepEqual(readUniform('x9o  x11o'), { value: 'x9o x11o' });
  assert.deepEqual(readUniform('9,11-Duoprism'), { value: 'x9o x11o' });
  assert.deepEqual(readUniform('x1000x x1000o'), { value: 'x1000x x1000o' });
  assert.equal(readUniform('x1000x x1000x').error,
    'the viewer cannot hold \'x1000x x1000x\': 4000000 vertices, more than its 2000000');
  assert.equal(readUniform('2,5-duoprism'), null);
  assert.equal(readUniform('3,1001-duoprism'), null);
  assert.equal(readUniform('x3o3o9o').error, '\'x3o3o9o\' is not a diagram of a finite group');
  assert.equal(readUniform('no such polytope'), null);
});

test('the menu groups the listing by family, each polytope once under its names', () => {
  const families = uniformFamilies();
  assert.deepEqual(families.map((f) => f.family),
    ['5-cell', 'tesseract and 16-cell', '24-cell', '600-cell and 120-cell', 'polyhedral prisms']);
  // Each polytope once: no two entries share a file.
  const counts = families.map((f) => f.polytopes.length);
  assert.equal(counts.reduce((a, b) => a + b, 0), new Set(families.flatMap((f) => f.polytopes.map((p) => uniformFile(p.name)))).size);
  // The 15 ringings of A4 less the 6 that are others reversed; the 15 of B4;
  // the 9 of F4 that way and the snub 24-cell; the 15 of H4 and the grand
  // antiprism; 18 polyhedral prisms less the cubic one, which is the
  // tesseract (47 of the non-prismatic ones, and three of F4's that B4 also
  // makes, in the 16-cell's coordinates there).
  assert.deepEqual(counts, [9, 15, 10, 16, 17]);
  const fiveCell = families[0].polytopes;
  assert.equal(fiveCell.length, 9, fiveCell.map((p) => p.label).join('; '));
  assert.ok(fiveCell.some((p) => p.label === 'truncated 5-cell x3x3o3o'), fiveCell.map((p) => p.label).join('; '));
});

// The number of shells in the OBJ file that quorvel -S writes for the cut.
function shellsWritten(polytope, point, normal, dir) {
  const file = path.join(dir, 'section.obj');
  execFileSync(quorvel, ['-P', polytope, '-N', '-S', file, '--', point.join(','), normal.join(',')],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  return (fs.readFileSync(file, 'utf8').match(/^o /gm) ?? []).length;
}

async function loadCore() {
  const { default: create } = await import(path.join(wasmDir, 'quorvel_core.js'));
  return new SectionCore(await create({ wasmBinary: fs.readFileSync(path.join(wasmDir, 'quorvel_core.wasm')) }));
}

const UNIFORM_CUTS = [
  ['x3x3o5o', [0, 0, 0, 0], [1, 2, 3, 4]],
  ['x3x3o5o', [0, 0, 0, 3], [0, 0, 0, 1]],
  ['o5o3x3x', [0.2, 0, 0, 0], [2, 0, -1, 0.5]],
  ['x5o x7o', [0, 0, 0, 0.3], [1, 2, 3, 4]],
  ['x3o4x x', [0, 0, 0, 0], [1, 1, 1, 1]],
  ['snub 24-cell', [0, 0, 0, 0.5], [1, 2, 3, 4]],
];

test('the module cuts the built files as quorvel -P cuts the polytopes', { skip: !wasmDir || !quorvel }, async () => {
  const core = await loadCore();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-uniform-'));
  try {
    for (const [polytope, point, normal] of UNIFORM_CUTS) {
      const data = JSON.parse(fs.readFileSync(path.join(wasmDir, 'uniform', uniformFile(readUniform(polytope).value)), 'utf8'));
      assert.equal(core.setPolytope(data), null, polytope);
      const shells = core.update(point, normal).shells;
      assert.equal(shells, shellsWritten(polytope, point, normal, dir), `${polytope} ${point} ${normal}`);
      assert.ok(shells > 0, polytope);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The same rows of numbers in any order, each equal to tolerance: every row
// of actual matched with a row of expected not matched before.
function assertSameRows(actual, expected, tolerance, what) {
  assert.equal(actual.length, expected.length, `${what}: rows`);
  const left = [...expected];
  for (const row of actual) {
    const at = left.findIndex((other) => row.every((x, i) => Math.abs(x - other[i]) <= tolerance));
    assert.ok(at >= 0, `${what}: no row ${row}`);
    left.splice(at, 1);
  }
}

const dot = (u, v) => u.reduce((sum, x, i) => sum + x * v[i], 0);
const distance = (u, v) => Math.hypot(...u.map((x, i) => x - v[i]));

test('a product built in the page: its factors placed as quorvel places them, its facets the prisms', { skip: !wasmDir }, () => {
  // By hand: o4x has its vertices at the angles 0, pi/2, ..., x4o at odd
  // multiples of pi/4, both at radius sqrt 2 (edge 2); x4x is the octagon at
  // odd multiples of pi/8, radius 1/sin(pi/8).
  const r = Math.SQRT2;
  const square = [[r, 0], [0, r], [-r, 0], [0, -r]];
  const tilted = [[1, 1], [-1, 1], [-1, -1], [1, -1]];
  assertSameRows(productPolytope('o4x x4o').vertices, square.flatMap((a) => tilted.map((b) => [...a, ...b])), 1e-15, 'o4x x4o');
  const octagon = Array.from({ length: 8 }, (_, k) => [Math.cos((2 * k + 1) * Math.PI / 8), Math.sin((2 * k + 1) * Math.PI / 8)]
    .map((x) => x / Math.sin(Math.PI / 8)));
  assertSameRows(productPolytope('x4o x4x').vertices, tilted.flatMap((a) => octagon.map((b) => [...a, ...b])), 1e-14, 'x4o x4x');
  // Segments are -1..1 in their coordinate; x3o has its vertices at odd
  // multiples of pi/3, radius 2/sqrt 3.
  const triangle = [1, 3, 5].map((k) => [Math.cos(k * Math.PI / 3), Math.sin(k * Math.PI / 3)].map((x) => 2 * x / Math.sqrt(3)));
  assertSameRows(productPolytope('x x3o x').vertices,
    [-1, 1].flatMap((x) => triangle.flatMap(([y, z]) => [-1, 1].map((w) => [x, y, z, w]))), 1e-15, 'x x3o x');
  // A P,Q-duoprism's P Q-gonal prisms and Q P-gonal prisms; x x3o x has two
  // triangular prisms at each segment's ends and three cubes on the
  // triangle's edges. Each facet is in the hyperplane through its centre
  // perpendicular to it, all vertices on the inner side, its polygons cycles
  // of edge 2, and a prism of as many vertices as twice its sides less two.
  const prisms = (counts) => Object.entries(counts).flatMap(([sides, n]) => Array(n).fill(Number(sides)));
  for (const [diagram, count, kinds] of [
    ['x9o x11o', 99, { 11: 11, 13: 9 }], ['o5x x3x', 30, { 7: 6, 8: 5 }], ['x12x o5x', 120, { 7: 24, 26: 5 }],
    ['x x3o x', 12, { 5: 4, 6: 3 }], ['x x5o x', 20, { 6: 5, 7: 4 }], ['x x x7o', 28, { 6: 7, 9: 4 }],
    ['o4x x x', 16, { 6: 8 }],
  ]) {
    const { vertices, facets } = productPolytope(diagram);
    assert.equal(vertices.length, count, diagram);
    assert.deepEqual(facets.map((f) => f.length).sort((p, q) => p - q), prisms(kinds), diagram);
    for (const facet of facets) {
      const corners = [...new Set(facet.flat())];
      const centre = [0, 1, 2, 3].map((i) => corners.reduce((sum, v) => sum + vertices[v][i], 0) / corners.length);
      const height = dot(centre, centre);
      assert.ok(corners.every((v) => Math.abs(dot(vertices[v], centre) - height) < 1e-9), diagram);
      assert.ok(vertices.every((v) => dot(v, centre) < height + 1e-9), diagram);
      assert.equal(corners.length, 2 * (facet.length - 2), diagram);
      for (const polygon of facet)
        polygon.forEach((v, k) => assert.ok(Math.abs(distance(vertices[v], vertices[polygon[(k + 1) % polygon.length]]) - 2) < 1e-9, diagram));
    }
  }
  // The table's duoprisms, computed by the library's hull, have the same
  // vertices and as many facets of each kind; so have two segments in x, y
  // or z, w and the square there.
  for (const [diagram, same] of [['x3o x4o'], ['o5x x3x'], ['x8x o3x'], ['o7x x7o'], ['x x x3o', 'x4o x3o'], ['o4x x x', 'o4x x4o']]) {
    const file = JSON.parse(fs.readFileSync(path.join(wasmDir, 'uniform', uniformFile(same ?? diagram)), 'utf8'));
    const built = productPolytope(diagram);
    assertSameRows(built.vertices, file.vertices, 1e-12, diagram);
    const kinds = (p) => p.facets.map((f) => f.length).sort((x, y) => x - y);
    assert.deepEqual(kinds(built), kinds(file), diagram);
  }
});

// The volume of a closed polyhedron, its faces index cycles into vertices
// [[x, y, z], ...], by the divergence theorem; its size, whatever the faces'
// orientation.
function volume(vertices, faces) {
  let sum = 0;
  for (const face of faces)
    for (let k = 1; k + 1 < face.length; k++) {
      const [p, q, s] = [face[0], face[k], face[k + 1]].map((v) => vertices[v]);
      sum += p[0] * (q[1] * s[2] - q[2] * s[1]) - p[1] * (q[0] * s[2] - q[2] * s[0]) + p[2] * (q[0] * s[1] - q[1] * s[0]);
    }
  return Math.abs(sum) / 6;
}

// The shells of an OBJ file: { vertices, volume } for each object.
function objShells(text) {
  const vertices = [];
  const shells = [];
  for (const line of text.split('\n')) {
    const [kind, ...rest] = line.split(' ');
    if (kind === 'o') shells.push({ faces: [], first: vertices.length });
    else if (kind === 'v') vertices.push(rest.map(Number));
    else if (kind === 'f') shells.at(-1).faces.push(rest.map((i) => Number(i.split('/')[0]) - 1));
  }
  return shells.map(({ faces, first }, s) => ({
    vertices: vertices.slice(first, shells[s + 1]?.first ?? vertices.length),
    volume: volume(vertices, faces),
  }));
}

const PRODUCT_CUTS = [
  ['x x3o x', [0, 0, 0, 0.3], [1, 2, 3, 4]],
  ['x x3o x', [0.2, 0.1, 0, 0], [2, -1, 0.5, 1]],
  ['x x5o x', [0, 0, 0, 0], [3, 1, 4, 1]],
  ['x x5o x', [0, 0.5, 0, 0.5], [0, 1, 0, 1]],
  ['x x x7o', [0, 0, 0, 0.2], [1, 2, 3, 4]],
  ['x x x7o', [0.5, 0, 1, 0], [1, 1, 2, -1]],
  ['o4x x x', [0, 0, 0, 0], [1, 2, 3, 4]],
  ['o4x x x', [0, 0.4, 0.5, 0], [0, 1, 1, 0.2]],
  ['x9o x11o', [0, 0, 0, 0.3], [1, 2, 3, 4]],
  ['x9o x11o', [0.5, 0, 0, 0], [1, 0, 0, 0]],
  ['x12x o5x', [0.1, 0, 0.2, 0], [1, -1, 0.5, 2]],
  ['o20x x3x', [0, 1, 0, 0], [0, 1, 1, 0]],
  ['x1000o x3o', [0, 0, 0, 0], [3, 1, 4, 1]],
];

test('the module cuts built products as quorvel -P cuts them', { skip: !wasmDir || !quorvel }, async () => {
  const core = await loadCore();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-product-'));
  try {
    for (const [diagram, point, normal] of PRODUCT_CUTS) {
      const where = `${diagram} ${point} ${normal}`;
      assert.equal(uniformFile(diagram), undefined, where);
      assert.equal(core.setPolytope(productPolytope(diagram)), null, where);
      core.update(point, normal, { exact: true });
      const shells = splitShells(core.exact());
      const file = path.join(dir, 'section.obj');
      execFileSync(quorvel, ['-P', diagram, '-N', '-S', file, '--', point.join(','), normal.join(',')],
        { stdio: ['ignore', 'ignore', 'inherit'] });
      const expected = objShells(fs.readFileSync(file, 'utf8'));
      assert.equal(shells.length, expected.length, where);
      assert.ok(shells.length > 0, where);
      shells.forEach((shell, s) => {
        const vertices = [];
        for (let i = 0; i < shell.vertices.length; i += 3) vertices.push(shell.vertices.slice(i, i + 3));
        assertSameRows(vertices, expected[s].vertices, 1e-9, where);
        assert.ok(Math.abs(volume(vertices, shell.faces) - expected[s].volume) <= 1e-9 * Math.max(1, expected[s].volume), where);
      });
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

let viewer;
before(async () => {
  if (!skipPage) viewer = await openViewer();
});
after(async () => {
  await viewer?.close();
});

test('the page: P= takes a diagram, the menu has the families, the diagram field says what it cannot show', { skip: skipPage }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-uniform-page-'));
  const { page, messages } = await loadPage(viewer.context, viewer.url, '#P=x3x3o5o&point=0,0,0,0&normal=1,2,3,4');
  try {
    assert.equal(await page.textContent('#command'), 'quorvel -P x3x3o5o 0,0,0,0 1,2,3,4');
    assert.equal(await page.$eval('#pack', (s) => s.selectedOptions[0].textContent), 'x3x3o5o (truncated 600-cell)');
    assert.equal(Number(await page.textContent('#cut-count')), shellsWritten('x3x3o5o', [0, 0, 0, 0], [1, 2, 3, 4], dir));
    const groups = await page.$$eval('#pack optgroup', (list) => list.map((g) => [g.label, g.children.length]));
    assert.deepEqual(groups.slice(0, 5).map(([label]) => label),
      ['5-cell', 'tesseract and 16-cell', '24-cell', '600-cell and 120-cell', 'polyhedral prisms']);
    assert.ok(groups.every(([, n]) => n > 0), JSON.stringify(groups));
    // A diagram typed in: chosen, in the address and on the command line.
    await page.fill('#diagram', 'x5o x7o');
    await page.dispatchEvent('#diagram', 'change');
    // The new object's cut moves to the middle of its range.
    await page.waitForFunction(() => document.getElementById('command').textContent.startsWith("quorvel -P 'x5o x7o' "));
    const cut = (await page.evaluate(() => window.quorvelViewer.state())).params;
    assert.equal(cut.polytope, 'x5o x7o');
    assert.equal(await page.textContent('#command'), commandLine(cut));
    assert.match(await page.evaluate(() => decodeURIComponent(window.location.hash)), /^#P=x5o x7o&/);
    assert.equal(Number(await page.textContent('#cut-count')), shellsWritten('x5o x7o', cut.point, cut.normal, dir));
    // Products beyond the table, built in the page.
    let built;
    for (const diagram of ['x x3o x', 'x12x o5x']) {
      await page.fill('#diagram', diagram);
      await page.dispatchEvent('#diagram', 'change');
      await page.waitForFunction((d) => document.getElementById('command').textContent.startsWith(`quorvel -P '${d}' `), diagram);
      built = (await page.evaluate(() => window.quorvelViewer.state())).params;
      assert.equal(Number(await page.textContent('#cut-count')), shellsWritten(diagram, built.point, built.normal, dir), diagram);
    }
    // Bad and too large: messages, and the section stays.
    for (const [text, message] of [
      ['x3o3o9o', '\'x3o3o9o\' is not a diagram of a finite group'],
      ['x1000x x1000x', /^the viewer cannot hold 'x1000x x1000x'/],
    ]) {
      await page.fill('#diagram', text);
      await page.dispatchEvent('#diagram', 'change');
      if (typeof message === 'string') assert.equal(await page.textContent('#diagram-error'), message);
      else assert.match(await page.textContent('#diagram-error'), message);
      assert.equal(await page.textContent('#command'), commandLine(built));
    }
    // From the menu, under its family.
    await page.selectOption('#pack', 'runcinated 5-cell');
    await page.waitForFunction(() => document.getElementById('command').textContent.startsWith("quorvel -P 'runcinated 5-cell' "));
    assert.ok(Number(await page.textContent('#cut-count')) > 0);
    assert.deepEqual(messages.filter((text) => !/GPU stall due to ReadPixels/.test(text)), []);
  } finally {
    await page.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  // In the address, the same messages, with the default cut shown.
  for (const [hash, message] of [
    ['#P=x3o3o9o', 'in the address: P: \'x3o3o9o\' is not a diagram of a finite group'],
    ['#P=x1000x%20x1000x', /^in the address: P: the viewer cannot hold 'x1000x x1000x'/],
  ]) {
    const { page: bad } = await loadPage(viewer.context, viewer.url, hash);
    const shown = await bad.textContent('#pack-error');
    if (typeof message === 'string') assert.equal(shown, message, hash);
    else assert.match(shown, message, hash);
    assert.equal(await bad.textContent('#command'), 'quorvel -p 1 -n 3 0,0,0,0.5 1,2,3,4', hash);
    await bad.close();
  }
});
