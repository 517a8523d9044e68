// The page: reads the fields and the address, asks the section module for
// the section and hands its buffers to the scene. A value that does not read
// leaves the last good section on screen and a message beside its field.
import { loadCore, loadPolytopes } from './core.js';
import { SectionScene } from './scene.js';
import { disposeMesh, download, sectionMesh, toGlb, toStl } from './export.js';
import { splitShells } from './core-api.js';
import { PACK_TYPES, POLYTOPES } from './objects.js';
import {
  DEFAULTS, PARAMS, commandLine, formatHash, offsetOf, parseHash, pointAtOffset,
  planeOf, readObject, roundForDisplay, turnInPlane, unit, updateFlags,
} from './params.js';

const $ = (id) => document.getElementById(id);
// The page's fields by id, as the parameters name them.
const FIELD_IDS = [...new Set(PARAMS.map((entry) => entry.field).filter(Boolean))];
const fields = Object.fromEntries(FIELD_IDS.map((id) => [id, $(id)]));
const POINT_TOO_LARGE = 'coordinates too large for the slice';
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

// Each message beside its field; one for a field without a place of its
// own goes with the address's.
let shownErrors = {};
function showErrors(errors) {
  shownErrors = errors;
  const shown = { hash: [] };
  for (const id of FIELD_IDS) {
    const message = errors[id] ?? '';
    const place = $(`${id}-error`);
    if (place) place.textContent = message;
    else if (message) shown.hash.push(message);
    fields[id].classList.toggle('bad', message !== '');
  }
  $('hash-error').textContent = [errors.hash, ...shown.hash].filter(Boolean).join('; ');
}

function showNote(text) {
  $('note').textContent = text;
}

// Puts params into the fields: a check box takes a switch, any other field
// the parameter's text; the object menu shows the polytope or pack type.
function fillFields(params) {
  for (const entry of PARAMS) {
    const field = fields[entry.field];
    if (!field || entry.name === 'polytope' || entry.name === 'packType') continue;
    if (field.type === 'checkbox') field.checked = Boolean(params[entry.name]);
    else field.value = entry.write(params[entry.name]);
  }
  fields.pack.value = params.polytope ?? String(params.packType);
  // A polytope has no width; the field keeps the packing's for going back.
  fields.width.disabled = params.polytope !== null;
}

function setSlider() {
  const slider = $('offset');
  const offset = offsetOf(current);
  slider.min = String(range.low);
  slider.max = String(range.high);
  // Any value, so that the slider stands where the cut is; its keys step by
  // a hundredth of the range, Page Up and Down by a tenth (see sliderKeys).
  slider.step = 'any';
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
  const flags = updateFlags(params);
  // Hidden lines need no refill; they get one when they are shown again.
  flags.lines = lines && params.lines;
  const result = core.update(params.point, params.normal, flags);
  if (!Number.isFinite(result.low) || !Number.isFinite(result.high)) {
    // As quorvel refuses a cut whose frame overflows: the last good one stays.
    if (current) core.update(current.point, current.normal, { ...updateFlags(current), lines: current.lines });
    showErrors({ point: POINT_TOO_LARGE });
    return false;
  }
  view.setSection(core.buffers(), flags.lines);
  const offset = offsetOf(params);
  range = { low: offset + result.low, high: offset + result.high };
  current = params;
  // The fields show what is on screen.
  fillFields(params);
  view.setLinesVisible(params.lines);
  view.setTheme(params.theme);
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

// The text of a field as its parameter's reader takes it.
function fieldText(field) {
  return field.type === 'checkbox' ? (field.checked ? '1' : '0') : field.value;
}

// Reads every field; shows the section when all of them read. A polytope
// ignores the width field and keeps the packing's pack type and width.
function applyFields({ frame = true } = {}) {
  const object = readObject(fields.pack.value);
  const polytope = object.value?.polytope ?? null;
  const base = current ?? DEFAULTS;
  const params = { ...base, polytope, packType: object.value?.packType ?? base.packType };
  const errors = {};
  if (object.error) errors.pack = object.error;
  for (const entry of PARAMS) {
    const field = fields[entry.field];
    if (!field || entry.field === 'pack' || (entry.name === 'width' && polytope)) continue;
    const result = entry.read(fieldText(field));
    if (result.error) errors[entry.field] = result.error;
    else params[entry.name] = result.value;
  }
  showErrors(errors);
  if (Object.keys(errors).length) return;
  show(params, { frame });
}

// Puts the address's own text for the fields that it got wrong into them,
// beside their messages, so that they can be corrected there.
function fillBadFields(errors) {
  for (const item of window.location.hash.replace(/^#/, '').split('&')) {
    const [key, ...rest] = item.split('=');
    const field = PARAMS.find((entry) => entry.key === key && entry.field && entry.field !== 'pack')?.field;
    if (!field || !errors[field] || fields[field].type === 'checkbox') continue;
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

// The slider's keys: arrows step by 1/100 of the range, Page Up and Page
// Down by 1/10, Home and End go to the ends; never past them.
function sliderKeys(event) {
  const steps = { ArrowRight: 0.01, ArrowUp: 0.01, ArrowLeft: -0.01, ArrowDown: -0.01, PageUp: 0.1, PageDown: -0.1 };
  const slider = $('offset');
  const low = Number(slider.min);
  const high = Number(slider.max);
  let value;
  if (event.key in steps) value = Number(slider.value) + steps[event.key] * (high - low);
  else if (event.key === 'Home') value = low;
  else if (event.key === 'End') value = high;
  else return;
  event.preventDefault();
  slider.value = String(Math.min(high, Math.max(low, value)));
  slider.dispatchEvent(new Event('input'));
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

  // A new object or cut is framed; a new look is not.
  for (const id of FIELD_IDS)
    fields[id].addEventListener('change', () => applyFields({ frame: ['pack', 'width', 'point', 'normal'].includes(id) }));
  $('offset').addEventListener('input', onSlider);
  $('offset').addEventListener('keydown', sliderKeys);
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
    const errors = shownErrors;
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
