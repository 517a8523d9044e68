// The page: reads the fields and the address, asks the section module for
// the section and hands its buffers to the scene. A value that does not read
// leaves the last good section on screen and a message beside its field.
import { loadCore, loadPolytopes } from './core.js';
import { SectionScene } from './scene.js';
import { disposeMesh, download, sectionMesh, toGlb, toStl } from './export.js';
import { splitShells } from './core-api.js';
import { PACK_TYPES, POLYTOPES } from './objects.js';
import {
  DEFAULTS, commandLine, dot, formatHash, formatVector4, parseHash, pointAtOffset, readNormal,
  planeOf, readObject, readVector4, readWidth, roundForDisplay, turnInPlane, unit,
} from './params.js';

const $ = (id) => document.getElementById(id);
const fields = {
  pack: $('pack'), width: $('width'), point: $('point'), normal: $('normal'), lines: $('lines'),
};
const AXES = ['x', 'y', 'z', 'w'];
const TURN_PER_PIXEL = 0.01;

let core;
let view;
// The built-in polytopes' vertices and facets, keyed by name.
let polytopes;
// The parameters of the section on screen; changed only by good values.
let current = null;
// The packing or polytope that the module holds, as objectKey gives it.
let loaded = '';
// The range of the slider: offsets of the cut along the unit normal.
let range = { low: 0, high: 0 };

function showErrors(errors) {
  for (const name of ['pack', 'width', 'point', 'normal', 'lines', 'hash']) {
    const message = errors[name] ?? '';
    $(`${name}-error`).textContent = message;
    fields[name]?.classList.toggle('bad', message !== '');
  }
}

function showNote(text) {
  $('note').textContent = text;
}

function fillFields(params) {
  fields.pack.value = params.polytope ?? String(params.packType);
  fields.width.value = String(params.width);
  // A polytope has no width; the field keeps the packing's for going back.
  fields.width.disabled = params.polytope !== null;
  fields.point.value = formatVector4(params.point);
  fields.normal.value = formatVector4(params.normal);
  fields.lines.checked = params.lines;
}

function setSlider() {
  const slider = $('offset');
  const offset = dot(unit(current.normal), current.point);
  slider.min = String(range.low);
  slider.max = String(range.high);
  slider.step = String(Math.max((range.high - range.low) / 1000, 1e-9));
  slider.value = String(offset);
  $('offset-value').textContent = `${offset.toFixed(3)} (${range.low.toFixed(3)} to ${range.high.toFixed(3)})`;
}

function objectKey(params) {
  return params.polytope ? `P=${params.polytope}` : `p=${params.packType}&n=${params.width}`;
}

// Hands the module the packing or polytope of params unless it holds it.
// Gives { changed }, or { error } when the module refused it.
function choose(params) {
  const key = objectKey(params);
  if (key === loaded) return { changed: false };
  const refused = params.polytope
    ? core.setPolytope(polytopes[params.polytope])
    : core.setPacking(params.packType, params.width);
  if (refused) return { error: refused };
  loaded = key;
  return { changed: true };
}

// Shows the section of params. lines: the projected cells changed too;
// frame: point the camera at the result.
function show(params, { lines = true, frame = false } = {}) {
  const started = performance.now();
  const chosen = choose(params);
  if (chosen.error) {
    showErrors({ pack: chosen.error });
    return false;
  }
  if (chosen.changed) lines = true;
  const result = core.update(params.point, params.normal, { lines });
  view.setSection(core.buffers(), lines);
  const offset = dot(unit(params.normal), params.point);
  range = { low: offset + result.low, high: offset + result.high };
  current = params;
  // The fields show what is on screen.
  fillFields(params);
  view.setLinesVisible(params.lines);
  if (frame) view.frame();

  setSlider();
  $('cut-count').textContent = String(result.shells);
  $('cut-noun').textContent = result.shells === 1 ? 'cell' : 'cells';
  $('timing').textContent = `(section in ${(performance.now() - started).toFixed(1)} ms)`;
  $('command').textContent = commandLine(params);
  const hash = formatHash(params);
  if (window.location.hash !== hash) history.replaceState(null, '', hash);
  return true;
}

// Reads every field; shows the section when all of them read. A polytope
// ignores the width field and keeps the packing's pack type and width.
function applyFields({ frame = true } = {}) {
  const object = readObject(fields.pack.value);
  const polytope = object.value?.polytope ?? null;
  const base = current ?? DEFAULTS;
  const reads = {
    pack: object,
    width: polytope ? { value: base.width } : readWidth(fields.width.value),
    point: readVector4(fields.point.value),
    normal: readNormal(fields.normal.value),
  };
  const errors = {};
  for (const [name, result] of Object.entries(reads)) if (result.error) errors[name] = result.error;
  showErrors(errors);
  if (Object.keys(errors).length) return;
  show({
    packType: reads.pack.value.packType ?? base.packType,
    width: reads.width.value,
    polytope,
    point: reads.point.value,
    normal: reads.normal.value,
    lines: fields.lines.checked,
  }, { frame });
}

// Puts the address's own text for the fields that it got wrong into them,
// beside their messages, so that they can be corrected there.
function fillBadFields(errors) {
  const keys = { width: 'n', point: 'point', normal: 'normal' };
  for (const item of window.location.hash.replace(/^#/, '').split('&')) {
    const [key, ...rest] = item.split('=');
    const field = Object.keys(keys).find((name) => keys[name] === key);
    if (!field || !errors[field]) continue;
    try {
      fields[field].value = decodeURIComponent(rest.join('='));
    } catch {
      fields[field].value = rest.join('=');
    }
  }
}

function applyHash() {
  const { params, errors } = parseHash(window.location.hash);
  showErrors(errors);
  fillBadFields(errors);
  if (!params) return;
  show(params, { frame: true });
}

function onSlider() {
  if (!current) return;
  const offset = Number($('offset').value);
  const point = roundForDisplay(pointAtOffset(current.point, current.normal, offset));
  showErrors({});
  // Moving along the normal leaves the projected cells where they are.
  show({ ...current, point }, { lines: false });
}

function setupTurnPad() {
  const pad = $('turn-pad');
  for (const select of [$('axis-h'), $('axis-v')])
    select.append(...AXES.map((name, i) => new Option(name, String(i))));
  $('axis-h').value = '0';
  $('axis-v').value = '3';
  // A drag turns the normal in two planes fixed when it starts: the plane
  // of the normal and one axis for horizontal moves, of the other axis for
  // vertical ones. Fixed planes carry the normal through an axis smoothly.
  let drag = null;
  pad.addEventListener('pointerdown', (event) => {
    if (!current) return;
    drag = {
      x: event.clientX,
      y: event.clientY,
      start: unit(current.normal),
      horizontal: planeOf(current.normal, Number($('axis-h').value)),
      vertical: planeOf(current.normal, Number($('axis-v').value)),
    };
    pad.setPointerCapture(event.pointerId);
    pad.classList.add('dragging');
  });
  pad.addEventListener('pointermove', (event) => {
    if (!drag || !current) return;
    let normal = turnInPlane(drag.start, drag.horizontal, (event.clientX - drag.x) * TURN_PER_PIXEL);
    normal = turnInPlane(normal, drag.vertical, -(event.clientY - drag.y) * TURN_PER_PIXEL);
    normal = roundForDisplay(normal);
    if (normal.every((x) => x === 0)) return;
    showErrors({});
    show({ ...current, normal });
  });
  const end = () => {
    if (!drag) return;
    drag = null;
    pad.classList.remove('dragging');
    view.frame();
  };
  pad.addEventListener('pointerup', end);
  pad.addEventListener('pointercancel', end);
}

async function exportSection(kind) {
  if (!current) return;
  // The exact shells of the section on screen; the drawn buffers stay as they are.
  core.update(current.point, current.normal, { lines: false, exact: true });
  const mesh = sectionMesh(splitShells(core.exact()), [core.classColour(1), core.classColour(2)]);
  try {
    if (kind === 'glb') download(await toGlb(mesh), 'quorvel-section.glb', 'model/gltf-binary');
    else download(toStl(mesh), 'quorvel-section.stl', 'model/stl');
  } catch (error) {
    showNote(`export failed: ${error.message ?? error}`);
  } finally {
    disposeMesh(mesh);
  }
}

async function copyCommand() {
  const text = $('command').textContent;
  try {
    await navigator.clipboard.writeText(text);
    showNote('command line copied');
  } catch {
    // Without clipboard access, select the text for a manual copy.
    const selection = window.getSelection();
    selection.selectAllChildren($('command'));
    showNote('press Ctrl+C to copy the selected command line');
  }
}

async function start() {
  fields.pack.append(...PACK_TYPES.map((entry) => new Option(entry.label, String(entry.packType))),
    ...POLYTOPES.map((entry) => new Option(entry.label, entry.name)));
  view = new SectionScene($('view'));
  [core, polytopes] = await Promise.all([loadCore((text) => showNote(text)), loadPolytopes()]);

  fields.pack.addEventListener('change', () => applyFields());
  for (const name of ['width', 'point', 'normal'])
    fields[name].addEventListener('change', () => applyFields());
  fields.lines.addEventListener('change', () => {
    if (!current) return;
    current = { ...current, lines: fields.lines.checked };
    show(current, { lines: false });
  });
  $('offset').addEventListener('input', onSlider);
  $('frame').addEventListener('click', () => view.frame());
  $('copy').addEventListener('click', copyCommand);
  $('export-glb').addEventListener('click', () => exportSection('glb'));
  $('export-stl').addEventListener('click', () => exportSection('stl'));
  setupTurnPad();
  window.addEventListener('hashchange', applyHash);

  applyHash();
  if (!current) {
    // A bad address at load: show the defaults beside its messages.
    const { params } = parseHash('');
    const errors = parseHash(window.location.hash).errors;
    const hash = window.location.hash;
    show(params, { frame: true });
    history.replaceState(null, '', hash);
    showErrors(errors);
    fillBadFields(errors);
  }
  document.body.dataset.ready = 'true';
}

// The hook that the benchmark drives: times one update of the section and the
// GPU buffers, with one frame drawn and finished, without the page's text.
window.quorvelViewer = {
  timeUpdate(params, lines) {
    choose({ polytope: null, ...params });
    const started = performance.now();
    const result = core.update(params.point, params.normal, { lines });
    const computed = performance.now();
    view.setSection(core.buffers(), lines);
    view.renderNow();
    view.renderer.getContext().finish();
    const done = performance.now();
    return { total: done - started, section: computed - started, shells: result.shells, cells: result.cells };
  },
  // Draws the scene as it is, in the next frame.
  redraw() {
    view.requestRender();
  },
};

start().catch((error) => showNote(`the viewer could not start: ${error.message ?? error}`));
