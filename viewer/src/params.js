// The viewer's parameters as text: reading and checking the fields and the
// address's hash, writing the hash and the equivalent quorvel command line.
// Pure functions, so that they run under node as well as in the page.

import { PACK_TYPES, POLYTOPES, WIDTH_MAX, WIDTH_MIN, packTypeEntry, polytopeEntry } from './objects.js';

// polytope: the name of the built-in polytope shown, or null for the
// packing of packType and width.
export const DEFAULTS = Object.freeze({
  packType: 1,
  width: 3,
  polytope: null,
  point: [0, 0, 0, 0.5],
  normal: [1, 2, 3, 4],
  lines: true,
});

// A decimal literal, as quorvel reads it: sign, digits with an optional
// point, optional exponent. No inf, nan or hexadecimal forms.
const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

// Four numbers separated by commas (white space allowed around them) or by
// white space alone. Gives { value } or { error }.
export function readVector4(text) {
  const trimmed = String(text).trim();
  const parts = trimmed.includes(',') ? trimmed.split(',').map((s) => s.trim()) : trimmed.split(/\s+/);
  if (parts.length !== 4 || !parts.every((s) => NUMBER.test(s)))
    return { error: 'needs four numbers, e.g. 0,0,0,0.5' };
  const value = parts.map(Number);
  if (!value.every(Number.isFinite)) return { error: 'number too large' };
  return { value };
}

export function readNormal(text) {
  const result = readVector4(text);
  if (result.error) return result;
  if (result.value.every((x) => x === 0)) return { error: 'the normal must not be zero' };
  return result;
}

export function readWidth(text) {
  const trimmed = String(text).trim();
  const value = Number(trimmed);
  if (!/^[+-]?\d+$/.test(trimmed) || value < WIDTH_MIN || value > WIDTH_MAX)
    return { error: `the width must be a whole number from ${WIDTH_MIN} to ${WIDTH_MAX}` };
  return { value };
}

export function readPackType(text) {
  const trimmed = String(text).trim();
  const entry = /^\d+$/.test(trimmed) ? packTypeEntry(Number(trimmed)) : undefined;
  if (!entry)
    return { error: `unknown pack type; one of ${PACK_TYPES.map((e) => `${e.packType} (${e.name})`).join(', ')}` };
  return { value: entry.packType };
}

export function readPolytope(text) {
  const entry = polytopeEntry(String(text).trim());
  if (!entry) {
    const names = POLYTOPES.map((e) => (e.aliases ? `${e.name} (or ${e.aliases.join(', ')})` : e.name));
    return { error: `unknown polytope; one of ${names.join(', ')}` };
  }
  return { value: entry.name };
}

// The object menu's value: a pack type's number or a polytope's name. Gives
// { value: { polytope } } with polytope null for a packing, or { error }.
export function readObject(text) {
  const trimmed = String(text).trim();
  if (/^\d+$/.test(trimmed)) {
    const result = readPackType(trimmed);
    return result.error ? result : { value: { packType: result.value, polytope: null } };
  }
  const result = readPolytope(trimmed);
  return result.error ? result : { value: { polytope: result.value } };
}

// The shortest text that reads back as the same double; no negative zero.
export function formatNumber(x) {
  return String(x === 0 ? 0 : x);
}

export function formatVector4(v) {
  return v.map(formatNumber).join(',');
}

// Six digits after the point: for values made by dragging, which no one typed.
export function roundForDisplay(v) {
  return v.map((x) => Number(x.toFixed(6)));
}

export function formatHash(params) {
  const object = params.polytope ? `P=${params.polytope}` : `p=${params.packType}&n=${params.width}`;
  let hash = `#${object}&point=${formatVector4(params.point)}&normal=${formatVector4(params.normal)}`;
  if (!params.lines) hash += '&lines=0';
  return hash;
}

// Reads a hash such as #p=2&n=3&point=0,0,0,0.5&normal=1,2,3,4, or with
// P=120-cell in place of p and n, over the defaults. Gives { params, errors }
// with errors keyed by field (pack, width, point, normal, lines, hash);
// params is null when there is any error.
export function parseHash(hash) {
  const params = { ...DEFAULTS, point: [...DEFAULTS.point], normal: [...DEFAULTS.normal] };
  const errors = {};
  const text = String(hash).replace(/^#/, '');
  if (text === '') return { params, errors };
  const readers = {
    p: ['pack', readPackType, 'packType'],
    n: ['width', readWidth, 'width'],
    P: ['pack', readPolytope, 'polytope'],
    point: ['point', readVector4, 'point'],
    normal: ['normal', readNormal, 'normal'],
    lines: ['lines', (s) => (s === '0' || s === '1' ? { value: s === '1' } : { error: 'lines must be 0 or 1' }), 'lines'],
  };
  const keys = new Set();
  for (const item of text.split('&')) {
    if (item === '') continue;
    const eq = item.indexOf('=');
    const key = eq < 0 ? item : item.slice(0, eq);
    keys.add(key);
    let value;
    try {
      value = eq < 0 ? '' : decodeURIComponent(item.slice(eq + 1));
    } catch {
      errors.hash = `the address has a badly encoded value for ${key}`;
      continue;
    }
    const reader = readers[key];
    if (!reader) {
      errors.hash = `the address has an unknown parameter "${key}"`;
      continue;
    }
    const [field, read, name] = reader;
    const result = read(value);
    if (result.error) errors[field] = `in the address: ${result.error}`;
    else params[name] = result.value;
  }
  // As quorvel refuses -P with -p or -n.
  if (keys.has('P') && (keys.has('p') || keys.has('n')))
    errors.pack = 'in the address: P (one polytope) cannot be used with p or n';
  return { params: Object.keys(errors).length ? null : params, errors };
}

// The quorvel command line that writes the same section. An operand that
// begins with '-' would read as an option, so a '--' then ends the options.
export function commandLine(params) {
  const point = formatVector4(params.point);
  const normal = formatVector4(params.normal);
  const dashes = point.startsWith('-') || normal.startsWith('-') ? ' --' : '';
  const object = params.polytope ? `-P ${params.polytope}` : `-p ${params.packType} -n ${params.width}`;
  return `quorvel ${object}${dashes} ${point} ${normal}`;
}

export function unit(v) {
  const len = Math.hypot(...v);
  return v.map((x) => x / len);
}

export function dot(a, b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// The plane that the normal spans with a coordinate axis (0 to 3), as the
// unit normal p and the unit direction q in it orthogonal to p. When the
// normal lies along that axis the plane is not defined, and the next axis
// serves, so a drag never locks.
export function planeOf(normal, axis) {
  const p = unit(normal);
  for (let k = 0; k < 4; k++) {
    const a = (axis + k) % 4;
    const u = p.map((x, i) => (i === a ? 1 : 0) - p[a] * x);
    const len = Math.hypot(...u);
    if (len > 1e-9) return { p, q: u.map((x) => x / len) };
  }
  return { p, q: p };
}

// v turned by angle (radians) in the plane of the orthonormal p and q, from
// p towards q; what is orthogonal to the plane stays.
export function turnInPlane(v, { p, q }, angle) {
  const a = dot(v, p);
  const b = dot(v, q);
  const da = a * Math.cos(angle) - b * Math.sin(angle) - a;
  const db = a * Math.sin(angle) + b * Math.cos(angle) - b;
  return v.map((x, i) => x + da * p[i] + db * q[i]);
}

// The point moved along the normal so that the cut's signed distance from
// the origin along the unit normal is offset.
export function pointAtOffset(point, normal, offset) {
  const n = unit(normal);
  const shift = offset - dot(n, point);
  return point.map((x, i) => x + shift * n[i]);
}
