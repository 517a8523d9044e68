// The uniform polytopes in the viewer: diagrams read with quorvel's own
// messages, the files computed at build time cut as quorvel cuts them, and
// the page's family menu, diagram field and P= address.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { SectionCore } from '../src/core-api.js';
import { commandLine } from '../src/params.js';
import { checkDiagram, readUniform, uniformFamilies, uniformFile } from '../src/uniform.js';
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

test('names and diagrams find their files; a good diagram without one says so', () => {
  assert.deepEqual(readUniform('Truncated 600-cell'), { value: 'truncated 600-cell' });
  assert.deepEqual(readUniform('o5o3x3x'), { value: 'o5o3x3x' });
  // The two readings of one diagram are one polytope: one file.
  assert.equal(uniformFile('o5o3x3x'), uniformFile('x3x3o5o'));
  assert.equal(uniformFile('x3x3o5o'), uniformFile('truncated 600-cell'));
  assert.match(readUniform('x9o x11o').error, /^the viewer has no data for 'x9o x11o'.*quorvel -P makes it$/);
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

const UNIFORM_CUTS = [
  ['x3x3o5o', [0, 0, 0, 0], [1, 2, 3, 4]],
  ['x3x3o5o', [0, 0, 0, 3], [0, 0, 0, 1]],
  ['o5o3x3x', [0.2, 0, 0, 0], [2, 0, -1, 0.5]],
  ['x5o x7o', [0, 0, 0, 0.3], [1, 2, 3, 4]],
  ['x3o4x x', [0, 0, 0, 0], [1, 1, 1, 1]],
  ['snub 24-cell', [0, 0, 0, 0.5], [1, 2, 3, 4]],
];

test('the module cuts the built files as quorvel -P cuts the polytopes', { skip: !wasmDir || !quorvel }, async () => {
  const { default: create } = await import(path.join(wasmDir, 'quorvel_core.js'));
  const core = new SectionCore(await create({ wasmBinary: fs.readFileSync(path.join(wasmDir, 'quorvel_core.wasm')) }));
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
    // Bad, and good but not built: messages, and the section stays.
    for (const [text, message] of [
      ['x3o3o9o', '\'x3o3o9o\' is not a diagram of a finite group'],
      ['x9o x11o', /^the viewer has no data for 'x9o x11o'/],
    ]) {
      await page.fill('#diagram', text);
      await page.dispatchEvent('#diagram', 'change');
      if (typeof message === 'string') assert.equal(await page.textContent('#diagram-error'), message);
      else assert.match(await page.textContent('#diagram-error'), message);
      assert.equal(await page.textContent('#command'), commandLine(cut));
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
    ['#P=x9o%20x11o', /^in the address: P: the viewer has no data for 'x9o x11o'/],
  ]) {
    const { page: bad } = await loadPage(viewer.context, viewer.url, hash);
    const shown = await bad.textContent('#pack-error');
    if (typeof message === 'string') assert.equal(shown, message, hash);
    else assert.match(shown, message, hash);
    assert.equal(await bad.textContent('#command'), 'quorvel -p 1 -n 3 0,0,0,0.5 1,2,3,4', hash);
    await bad.close();
  }
});
