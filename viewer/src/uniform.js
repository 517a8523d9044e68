// The uniform polytopes beyond the built-in ones: the listing's names, by
// family, and the diagrams whose polytopes were computed when the viewer was
// built (uniform-table.js and the files of uniform/, which tools/viewer writes
// with viewer/wasm/polytope_table --uniform). A polytope's file is fetched
// when it is chosen. Diagrams read as quorvel's -P reads them, with its
// messages.
import { UNIFORM, DIAGRAMS } from './uniform-table.js';

const LARGEST_BRANCH = 1000;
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
    return {
      error: `the viewer has no data for '${text}' (it has every diagram of the groups of four mirrors, ` +
        'the polyhedral prisms and the duoprisms of 3- to 8-gons); quorvel -P makes it',
    };
  }
  const name = text.toLowerCase();
  return fileOfName.has(name) ? { value: name } : null;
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
// page's uniform/ directory.
export async function loadUniform(key) {
  const file = uniformFile(key);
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
  const named = UNIFORM.find((row) => row.file === DIAGRAMS[key] && row.name !== key);
  group.append(new Option(named ? `${key} (${named.name})` : key, key));
}
