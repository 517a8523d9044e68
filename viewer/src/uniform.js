// The uniform polytopes beyond the built-in ones: the listing's names, by
// family, and the diagrams whose polytopes were computed when the viewer was
// built (uniform-table.js and the files of uniform/, which tools/viewer writes
// with viewer/wasm/polytope_table --uniform). A polytope's file is fetched
// when it is chosen; a product of segments and polygons outside the table
// is built in the page.
// Diagrams read as quorvel's -P reads them, with its messages.
import { UNIFORM, DIAGRAMS } from './uniform-table.js';

const LARGEST_BRANCH = 1000;
// The most vertices of a product built in the page: the module's memory
// (2 GB at most) holds the section data of 2 million, not of 4 million.
const LARGEST_PRODUCT = 2000000;
// The chains of branches of the finite groups with three or four mirrors in
// a row; one or two mirrors always make a finite group.
const FINITE_CHAINS = new Set(['3,3', '4,3', '3,4', '5,3', '3,5', '3,3,3', '4,3,3', '3,3,4', '3,4,3', '5,3,3', '3,3,5']);

const fileOfName = new Map(UNIFORM.map((row) => [row.name, row.file]));

// Whether text is written as a diagram rather than as a name: components
// separated by spaces, each starting with x or o, followed by a branch number
// or nothing, and made of letters and digits only.
export function readsAsDiagram(text) {
  const tokens = text.split(' ').filter(Boolean);
  return tokens.length > 0 && tokens.every((t) => /^[xo]([0-9][0-9A-Za-z]*)?$/.test(t));
}

// A diagram's components, each { nodes: 'xo..', branches: [..] }, a branch 2
// separating components as a space does; or { error } as quorvel gives it.
export function parseDiagram(text) {
  const fail = (why) => ({ error: `'${text}'${why}` });
  const components = [];
  for (const token of text.split(' ').filter(Boolean)) {
    let current = { nodes: '', branches: [] };
    let at = 0;
    while (at < token.length) {
      const node = token[at++];
      if (node !== 'x' && node !== 'o') return fail(` has a node '${node}' that is neither x nor o`);
      current.nodes += node;
      if (at === token.length) break;
      const digits = /^[0-9]+/.exec(token.slice(at));
      if (!digits) return fail(' has two nodes with no branch number between them');
      const branch = Number(digits[0]);
      if (branch > LARGEST_BRANCH)
        return fail(` has a branch ${digits[0]}: branch numbers are at most ${LARGEST_BRANCH}`);
      if (branch < 2) return fail(` has a branch ${branch}: branch numbers are 2 or more`);
      at += digits[0].length;
      if (at === token.length) return fail(' ends in a branch: a branch joins two nodes');
      if (branch === 2) {
        components.push(current);
        current = { nodes: '', branches: [] };
      } else {
        current.branches.push(branch);
      }
    }
    components.push(current);
  }
  return { components };
}

// Checks a diagram as quorvel's -P does: gives { diagram }, its components
// written with single spaces, or { error }.
export function checkDiagram(text) {
  const parsed = parseDiagram(text);
  if (parsed.error) return parsed;
  const { components } = parsed;
  const coordinates = components.reduce((sum, c) => sum + c.nodes.length, 0);
  const spanned = components.reduce((sum, c) => sum + (c.nodes.includes('x') ? c.nodes.length : 0), 0);
  if (coordinates > 4) return { error: `'${text}' needs more than four dimensions` };
  if (components.some((c) => c.nodes.length > 2 && !FINITE_CHAINS.has(c.branches.join(','))))
    return { error: `'${text}' is not a diagram of a finite group` };
  if (spanned < 4) return { error: `'${text}' does not span 4-space` };
  const written = components.map((c) => [...c.nodes].map((n, k) => n + (c.branches[k] ?? '')).join(''));
  return { diagram: written.join(' ') };
}

// A uniform polytope by name (any case) or diagram: { value }, the key of its
// file (the name, or the diagram with single spaces), or { error }; null for
// text that is neither.
export function readUniform(text) {
  if (readsAsDiagram(text)) {
    const checked = checkDiagram(text);
    if (checked.error) return checked;
    if (DIAGRAMS[checked.diagram]) return { value: checked.diagram };
    // Two segments side by side in the coordinates x, y or z, w are a square,
    // x4o: so x x x3o is the duoprism x4o x3o, and x x x x the tesseract.
    const squared = squareSegments(checked.diagram);
    if (squared !== checked.diagram) return readUniform(squared);
    // Every other diagram that spans 4-space is a product of lone segments
    // and polygons, built in the page.
    const vertices = productFactors(checked.diagram).reduce((product, f) => product * f.vertices.length, 1);
    if (vertices <= LARGEST_PRODUCT) return { value: checked.diagram };
    return { error: `the viewer cannot hold '${text}': ${vertices} vertices, more than its ${LARGEST_PRODUCT}` };
  }
  const name = text.toLowerCase();
  if (fileOfName.has(name)) return { value: name };
  // "P,Q-duoprism" beyond the listing's is the diagram xPo xQo.
  const counts = /^([0-9]+),([0-9]+)-duoprism$/.exec(name)?.slice(1).map(Number);
  if (counts?.every((n) => n >= 3 && n <= LARGEST_BRANCH)) return readUniform(`x${counts[0]}o x${counts[1]}o`);
  return null;
}

// The diagram (as checkDiagram writes it) with each pair of lone segments
// that fills the coordinates x, y or z, w written as the square x4o.
function squareSegments(diagram) {
  const out = [];
  let coordinate = 0;
  const tokens = diagram.split(' ');
  for (let k = 0; k < tokens.length; k++) {
    if (tokens[k] === 'x' && tokens[k + 1] === 'x' && coordinate % 2 === 0) {
      out.push('x4o');
      coordinate += 2;
      k++;
      continue;
    }
    out.push(tokens[k]);
    coordinate += tokens[k].replace(/[0-9]+/g, '').length;
  }
  return out.join(' ');
}

// A polygon of a diagram xPo, oPx or xPx at edge 2, as quorvel places it:
// the mirrors are the lines at angles 0 and pi/P, so that xPo has its
// vertices at the angles (2k+1)pi/P, oPx at 2k pi/P and xPx (a 2P-gon) at
// (2k+1)pi/2P; [[x, y], ...] in order around it.
function polygonVertices(first, branch, second) {
  const sides = first && second ? 2 * branch : branch;
  const start = first && second ? Math.PI / (2 * branch) : first ? Math.PI / branch : 0;
  const radius = 1 / Math.sin(Math.PI / sides);
  return Array.from({ length: sides }, (_, k) => {
    const angle = start + (2 * Math.PI * k) / sides;
    return [radius * Math.cos(angle), radius * Math.sin(angle)];
  });
}

// The factors of a diagram (written as checkDiagram writes it) whose
// components are lone segments x and polygons of two nodes, in its order:
// each { vertices }, a segment's [[-1], [1]] and a polygon's [[x, y], ...]
// around it. Throws for any other component.
function productFactors(diagram) {
  return diagram.split(' ').map((token) => {
    if (token === 'x') return { vertices: [[-1], [1]] };
    const polygon = /^([xo])([0-9]+)([xo])$/.exec(token);
    if (!polygon) throw new Error(`'${diagram}' is not a product of segments and polygons`);
    return { vertices: polygonVertices(polygon[1] === 'x', Number(polygon[2]), polygon[3] === 'x') };
  });
}

// A face of a product is a product of faces, one of each factor: a vertex
// [v], an edge [u, v] or a whole polygon [v0, v1, ...] in order around it.
// The faces one dimension lower are, for each of its faces that is not a
// vertex, that one's sides (an edge's two ends, a polygon's edges) with the
// others kept.
function productSides(faces) {
  return faces.flatMap((face, i) => {
    if (face.length === 1) return [];
    const sides = face.length === 2 ? [[face[0]], [face[1]]] : face.map((v, k) => [v, face[(k + 1) % face.length]]);
    return sides.map((side) => faces.with(i, side));
  });
}

// The vertices and facets of the product of a diagram's segments and
// polygons, as the files of uniform/ hold them: each factor in the next
// coordinates, the vertex of the factors' vertices i, j, ... at (i b + j) c
// + ... for factors of a, b, c, ... vertices. Its facets are the products of
// each factor's sides with the other factors, each facet's polygons the
// products of one polygon with vertices, or of two edges: squares.
export function productPolytope(diagram) {
  const factors = productFactors(diagram);
  const strides = factors.map((_, f) => factors.slice(f + 1).reduce((n, g) => n * g.vertices.length, 1));
  const combine = (rows) => rows.reduce((all, row) => all.flatMap((a) => row.map((b) => [...a, ...b])), [[]]);
  const vertices = combine(factors.map((f) => f.vertices));
  // A polygon of the product as the cycle of its vertices' indices: the
  // index of the factors' vertices that it keeps, plus the steps along the
  // one polygon or the two edges that it runs over.
  const cycle = (faces) => {
    const moving = [];
    let kept = 0;
    faces.forEach((face, f) => (face.length > 1 ? moving.push(f) : (kept += face[0] * strides[f])));
    const [f, g] = moving;
    if (g === undefined) return faces[f].map((v) => kept + v * strides[f]);
    const [a0, a1] = faces[f].map((v) => v * strides[f]);
    const [b0, b1] = faces[g].map((v) => kept + v * strides[g]);
    return [a0 + b0, a1 + b0, a1 + b1, a0 + b1];
  };
  const whole = factors.map((f) => f.vertices.map((_, k) => k));
  const facets = productSides(whole).map((cell) => productSides(cell).map(cycle));
  return { vertices, facets };
}

// The families of the listing in its order, each { family, polytopes: [{ name,
// label }] }: one entry a polytope, its other names beside, leaving out the
// names that skip says are offered already.
export function uniformFamilies(skip = () => false) {
  const families = [];
  const byFile = new Map();
  for (const row of UNIFORM) {
    if (skip(row.name)) continue;
    const same = byFile.get(row.file);
    if (same) {
      same.others.push(row.name);
      continue;
    }
    let family = families.at(-1);
    if (family?.family !== row.family) families.push((family = { family: row.family, polytopes: [] }));
    const entry = { name: row.name, diagram: row.diagram, others: [] };
    family.polytopes.push(entry);
    byFile.set(row.file, entry);
  }
  return families.map(({ family, polytopes }) => ({
    family,
    polytopes: polytopes.map(({ name, diagram, others }) => ({
      name,
      label: `${name}${others.length ? ` (${others.join(', ')})` : ''}${diagram ? ` ${diagram}` : ''}`,
    })),
  }));
}

// The file name of a key that readUniform gave.
export function uniformFile(key) {
  return fileOfName.get(key) ?? DIAGRAMS[key];
}

// The vertices and facets of a key that readUniform gave, fetched from the
// page's uniform/ directory or, for a product without a file, built.
export async function loadUniform(key) {
  const file = uniformFile(key);
  if (!file) return productPolytope(key);
  const response = await fetch(`uniform/${file}`);
  if (!response.ok) throw new Error(`uniform/${file}: ${response.status} ${response.statusText}`);
  return response.json();
}

// Makes key a choice of the object menu when it is not one yet: a diagram
// chosen in the diagram field or the address goes under "Diagrams", with the
// name of its polytope when the listing has one.
export function offerInMenu(select, key) {
  if (!key || [...select.options].some((option) => option.value === key)) return;
  let group = select.querySelector('optgroup[data-diagrams]');
  if (!group) {
    group = document.createElement('optgroup');
    group.label = 'Diagrams';
    group.dataset.diagrams = '';
    select.append(group);
  }
  const named = DIAGRAMS[key] && UNIFORM.find((row) => row.file === DIAGRAMS[key] && row.name !== key);
  group.append(new Option(named ? `${key} (${named.name})` : key, key));
}
