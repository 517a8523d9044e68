// The parameters as text: what the fields and the hash accept, the hash and
// command line written back, and the geometry of the slider and the drags.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  commandLine, formatHash, parseHash, planeOf, pointAtOffset, readNormal, readObject, readVector4, readWidth,
  turnInPlane,
} from '../src/params.js';

test('four numbers read as quorvel reads them', () => {
  const cases = [
    ['0,0,0,0.5', [0, 0, 0, 0.5]],
    [' 1 , -2 ,3e-1, .5 ', [1, -2, 0.3, 0.5]],
    ['1 2 3 4', [1, 2, 3, 4]],
    ['+1,2.,3E+2,-0', [1, 2, 300, -0]],
    ['1,2,3', null],
    ['1,2,3,4,5', null],
    ['1,2,,4', null],
    ['1,2,3,inf', null],
    ['1,2,3,0x10', null],
    ['1,2,3,1e', null],
    ['1,2,3,1e999', null],
    ['', null],
  ];
  for (const [text, value] of cases) {
    const result = readVector4(text);
    if (value) assert.deepEqual(result, { value }, text);
    else assert.ok(result.error, text);
  }
  assert.match(readNormal('0,0,-0,0').error, /zero/);
  assert.deepEqual(['1', '10', '0', '11', '2.5', 'x', ' 7 '].map((t) => readWidth(t).value ?? null),
    [1, 10, null, null, null, null, 7]);
});

test('the hash reads back what it wrote, and bad hashes name their field', () => {
  const params = { packType: 2, width: 3, polytope: null, point: [-1, 0, 0, 0.25], normal: [1, 2, 3, 4], lines: false };
  const hash = formatHash(params);
  assert.equal(hash, '#p=2&n=3&point=-1,0,0,0.25&normal=1,2,3,4&lines=0');
  assert.deepEqual(parseHash(hash), { params, errors: {} });
  // A polytope has no pack type or width; the defaults stand for them.
  const polytope = { ...params, packType: 1, polytope: '120-cell' };
  assert.equal(formatHash(polytope), '#P=120-cell&point=-1,0,0,0.25&normal=1,2,3,4&lines=0');
  assert.deepEqual(parseHash(formatHash(polytope)), { params: polytope, errors: {} });
  assert.equal(parseHash('#P=tesseract').params.polytope, '8-cell');
  // Missing keys take the defaults.
  assert.deepEqual(parseHash('#n=5').params.width, 5);
  assert.equal(parseHash('').params.packType, 1);
  const bad = [
    ['#p=0', 'pack'], ['#p=2.0', 'pack'], ['#n=11', 'width'], ['#point=1,2', 'point'],
    ['#normal=0,0,0,0', 'normal'], ['#lines=yes', 'lines'], ['#zoom=2', 'hash'], ['#point=%E0%A4%A', 'hash'],
    ['#P=7-cell', 'pack'], ['#P=', 'pack'], ['#P=24-cell&n=2', 'pack'], ['#p=1&P=5-cell', 'pack'],
  ];
  for (const [text, field] of bad) {
    const { params: read, errors } = parseHash(text);
    assert.equal(read, null, text);
    assert.deepEqual(Object.keys(errors), [field], text);
  }
});

test('the command line puts -- before an operand that begins with -', () => {
  const base = { packType: 2, width: 3, point: [0, 0, 0, 0.5], normal: [1, 2, 3, 4], lines: true };
  assert.equal(commandLine(base), 'quorvel -p 2 -n 3 0,0,0,0.5 1,2,3,4');
  assert.equal(commandLine({ ...base, point: [-1, 0, 0, 0.5] }), 'quorvel -p 2 -n 3 -- -1,0,0,0.5 1,2,3,4');
  assert.equal(commandLine({ ...base, normal: [-1, 0, 0, 0] }), 'quorvel -p 2 -n 3 -- 0,0,0,0.5 -1,0,0,0');
  // As quorvel refuses -P with -p or -n, a polytope's line has neither.
  assert.equal(commandLine({ ...base, polytope: '600-cell' }), 'quorvel -P 600-cell 0,0,0,0.5 1,2,3,4');
  assert.equal(commandLine({ ...base, polytope: '5-cell', point: [-1, 0, 0, 0] }), 'quorvel -P 5-cell -- -1,0,0,0 1,2,3,4');
});

test('the object menu reads a pack type or a polytope', () => {
  const cases = [
    ['2', { packType: 2, polytope: null }], ['24-cell', { polytope: '24-cell' }], ['tesseract', { polytope: '8-cell' }],
    ['5', null], ['24-cells', null], ['', null],
  ];
  for (const [text, value] of cases) {
    const result = readObject(text);
    if (value) assert.deepEqual(result, { value }, text);
    else assert.ok(result.error, text);
  }
});

test('a drag turns the normal through an axis in a fixed plane', () => {
  const close = (a, b) => a.every((x, i) => Math.abs(x - b[i]) < 1e-12);
  // Along the chosen axis itself, the next axis gives the plane.
  const plane = planeOf([2, 0, 0, 0], 0);
  assert.deepEqual(plane, { p: [1, 0, 0, 0], q: [0, 1, 0, 0] });
  assert.ok(close(turnInPlane([1, 0, 0, 0], plane, Math.PI / 2), [0, 1, 0, 0]));
  assert.ok(close(turnInPlane([1, 0, 0, 0], plane, Math.PI), [-1, 0, 0, 0]));
  // (1, 1, 0, 0)/√2 turned toward w: a quarter turn reaches w, half passes it.
  const s = Math.SQRT1_2;
  const towardW = planeOf([1, 1, 0, 0], 3);
  assert.ok(close(towardW.q, [0, 0, 0, 1]));
  assert.ok(close(turnInPlane(towardW.p, towardW, Math.PI / 2), [0, 0, 0, 1]));
  assert.ok(close(turnInPlane(towardW.p, towardW, Math.PI), [-s, -s, 0, 0]));
  // What is orthogonal to the plane stays.
  assert.ok(close(turnInPlane([0, 0, 1, 0], towardW, 0.7), [0, 0, 1, 0]));
});

test('the slider moves the point along the normal to the offset', () => {
  // The cut through (1, 2, 0, 0) with normal (0, 0, 3, 4) at offset 5 along
  // (0, 0, 0.6, 0.8) passes through (1, 2, 3, 4).
  const point = pointAtOffset([1, 2, 0, 0], [0, 0, 3, 4], 5);
  assert.ok(point.every((x, i) => Math.abs(x - [1, 2, 3, 4][i]) < 1e-12), String(point));
});
