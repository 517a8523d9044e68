// How well the lights tell the faces of a section apart, on the pixels the
// page draws: the faces seen, which of them meet along an edge, and the
// luminance ratio of each such pair as the contrast ratio takes it,
// (L1 + 0.05)/(L2 + 0.05) with L from linear RGB.
//
// Run alone, it prints the figures for the viewer's usual sections:
//   QUORVEL_VIEWER_DIST=build/viewer-site node viewer/test/contrast.mjs
import { pathToFileURL } from 'node:url';
import { loadPage, openViewer } from './browser.mjs';

export const SECTIONS = [
  ['tesseract (1,1,1,1) at 1.5', '#P=8-cell&point=0,0,0,3&normal=1,1,1,1'],
  ['tesseract (1,1,1,1) at 0.5', '#P=8-cell&point=0,0,0,1&normal=1,1,1,1'],
  ['tesseract (1,1,1,1) at 0', '#P=8-cell&point=0,0,0,0&normal=1,1,1,1'],
  ['tesseract (1,2,3,4)', '#P=8-cell&point=0,0,0,0&normal=1,2,3,4'],
  ['600-cell (1,2,3,4)', '#P=600-cell&point=0,0,0,0&normal=1,2,3,4'],
  ['hypercubes, width 3', '#p=1&n=3&point=0,0,0,0.5&normal=1,2,3,4'],
  ['24-cells, width 3', '#p=2&n=3&point=0,0,0,0.5&normal=1,2,3,4'],
  ['24-cells, width 3, colour cells', '#p=2&n=3&point=0,0,0,0.5&normal=1,2,3,4&colours=1'],
  ['16-cells, width 10', '#p=4&n=10&point=0,0,0,0.5&normal=1,2,3,4'],
  ['24-cell (1,2,3,4)', '#P=24-cell&point=0,0,0,0.5&normal=1,2,3,4'],
  ['x3x3o5o (1,2,3,4)', '#P=x3x3o5o&point=0,0,0,0.5&normal=1,2,3,4'],
];

// The pairs of faces on screen that meet along an edge of the section, with
// their luminance ratio. A face is the triangles of one plane and one drawn
// colour joined side to side; it counts when at least minPixels of its pixels lie clear of its
// border (where the picture blends), and two faces meet on screen when at
// least minBorder pixels of one touch the other.
export async function measure(page, { minPixels = 40, minBorder = 6 } = {}) {
  return page.evaluate(({ minPixels, minBorder }) => {
    const view = window.quorvelViewer.view;
    // The tones that follow once the cut stays still, at once.
    view.settleTones?.();
    const geometry = view.section.geometry;
    const count = view.section.count;
    const positions = geometry.getAttribute('position').array;
    const normals = geometry.getAttribute('normal').array;
    const colours = geometry.getAttribute('color').array;
    // Without tones (a page from before them) every face's is 1.
    const tones = geometry.getAttribute('tone')?.array ?? new Float32Array(count).fill(1);
    const round = (x) => Math.round(x * 1000);
    // Triangles of one plane and one drawn colour (the vertex colour times
    // the face's tone) that share a side are one face.
    const triangles = count / 3;
    const parent = Array.from({ length: triangles }, (_, t) => t);
    const find = (t) => {
      while (parent[t] !== t) t = parent[t] = parent[parent[t]];
      return t;
    };
    const keys = [];
    const cornerKeys = [];
    const sideOf = new Map();
    for (let t = 0; t < triangles; t++) {
      const i = 9 * t;
      const n = [normals[i], normals[i + 1], normals[i + 2]];
      const d = n[0] * positions[i] + n[1] * positions[i + 1] + n[2] * positions[i + 2];
      keys.push([...n, d, ...[0, 1, 2].map((k) => colours[i + k] * tones[3 * t])].map(round).join());
      const corners = [0, 1, 2].map((c) => [0, 1, 2].map((k) => positions[i + 3 * c + k]).map(round).join());
      cornerKeys.push(corners);
      for (let c = 0; c < 3; c++) {
        const side = `${keys[t]}|${[corners[c], corners[(c + 1) % 3]].sort().join('|')}`;
        const other = sideOf.get(side);
        if (other === undefined) sideOf.set(side, t);
        else parent[find(t)] = find(other);
      }
    }
    const faceOf = new Map();
    const faces = [];
    const ids = new Uint8Array(count * 3);
    for (let t = 0; t < triangles; t++) {
      const i = 9 * t;
      const group = find(t);
      let face = faceOf.get(group);
      if (face === undefined) {
        face = faces.length;
        faceOf.set(group, face);
        faces.push({ normal: [normals[i], normals[i + 1], normals[i + 2]], corners: new Set() });
      }
      for (let c = 0; c < 3; ++c) {
        const j = i + 3 * c;
        faces[face].corners.add(cornerKeys[t][c]);
        // Face numbers from 1: 0 is the background.
        ids[j] = (face + 1) >> 16;
        ids[j + 1] = ((face + 1) >> 8) & 255;
        ids[j + 2] = (face + 1) & 255;
      }
    }
    const { width, height, lit, named } = view.pixelsWithIds(ids);
    const at = (x, y) => {
      const k = (y * width + x) * 4;
      return ((named[k] << 16) | (named[k + 1] << 8) | named[k + 2]) - 1;
    };
    // Each face's colour: the most common one of its pixels whose square of
    // radius 2 shows that face only.
    const counts = faces.map(() => new Map());
    const borders = new Map();
    for (let y = 2; y < height - 2; ++y) {
      for (let x = 2; x < width - 2; ++x) {
        const face = at(x, y);
        if (face < 0) continue;
        for (const [dx, dy] of [[1, 0], [0, 1]]) {
          const other = at(x + dx, y + dy);
          if (other >= 0 && other !== face) {
            const pair = Math.min(face, other) * 65536 + Math.max(face, other);
            borders.set(pair, (borders.get(pair) ?? 0) + 1);
          }
        }
        let inside = true;
        for (let dy = -2; dy <= 2 && inside; ++dy)
          for (let dx = -2; dx <= 2 && inside; ++dx) inside = at(x + dx, y + dy) === face;
        if (!inside) continue;
        const k = (y * width + x) * 4;
        const rgb = (lit[k] << 16) | (lit[k + 1] << 8) | lit[k + 2];
        counts[face].set(rgb, (counts[face].get(rgb) ?? 0) + 1);
      }
    }
    const linear = (c) => ((c /= 255) <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
    const shown = faces.map((face, i) => {
      let best = -1;
      let most = 0;
      let total = 0;
      for (const [rgb, n] of counts[i]) {
        total += n;
        if (n > most) [best, most] = [rgb, n];
      }
      if (total < minPixels) return null;
      const rgb = [best >> 16, (best >> 8) & 255, best & 255];
      return { rgb, luminance: 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]) };
    });
    const pairs = [];
    for (const [pair, border] of borders) {
      const [a, b] = [Math.floor(pair / 65536), pair % 65536];
      if (border < minBorder || !shown[a] || !shown[b]) continue;
      let shared = 0;
      for (const corner of faces[a].corners) if (faces[b].corners.has(corner)) ++shared;
      // Faces that only overlap on screen do not meet along an edge.
      if (shared < 2) continue;
      const [high, low] = [shown[a], shown[b]].sort((p, q) => q.luminance - p.luminance);
      const n = faces[a].normal;
      const m = faces[b].normal;
      const cosine = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
      // Cells' faces in one plane are one face of the section: no light
      // can part them, and their colours do.
      if (Math.abs(cosine) > 0.9999) continue;
      pairs.push({
        ratio: (high.luminance + 0.05) / (low.luminance + 0.05),
        rgb: [shown[a].rgb, shown[b].rgb],
        luminance: [low.luminance, high.luminance],
        normals: [n, m],
        cosine,
        border,
      });
    }
    return pairs.sort((p, q) => p.ratio - q.ratio);
  }, { minPixels, minBorder });
}

// The share of pairs at 1.5:1 or more and the lowest ratio.
export function summary(pairs) {
  const separated = pairs.filter((pair) => pair.ratio >= 1.5).length;
  return { pairs: pairs.length, share: pairs.length ? separated / pairs.length : 1, lowest: pairs[0]?.ratio ?? Infinity };
}

// A section as the tests look at it: without lines and edges, so that faces
// are flat colours, and with the legend folded away.
export async function openSection(viewer, hash, theme = 'light') {
  const { page } = await loadPage(viewer.context, viewer.url, `${hash}&lines=0&edges=0&theme=${theme}`);
  await page.click('#legend-toggle');
  return page;
}

// Every object at its default cut: the packings at widths 1 to 10, the
// built-in polytopes, some uniform ones, and with each cell its own colour.
export function wideSections() {
  const cut = 'point=0,0,0,0.5&normal=1,2,3,4';
  const list = [];
  for (const packType of [1, 2, 3, 4])
    for (let width = 1; width <= 10; width++) list.push([`p=${packType} width ${width}`, `#p=${packType}&n=${width}&${cut}`]);
  for (const name of ['5-cell', '8-cell', '16-cell', '24-cell', '120-cell', '600-cell', 'x3x3o5o', 'x3o3x5o', 'o3x4x3o', 'x4x3o3x', 'x3x3x3x'])
    list.push([name, `#P=${name}&${cut}`]);
  return list.flatMap(([name, hash]) => [[name, hash], [`${name}, colour cells`, `${hash}&colours=1`]]);
}

// Turns the camera about its target by yaw, in radians, as the arrow keys do.
export async function orbit(page, yaw, pitch = 0) {
  await page.evaluate(([yaw, pitch]) => window.quorvelViewer.view.orbit(yaw, pitch), [yaw, pitch]);
}

// Run alone: the table of SECTIONS; with --wide every object of
// wideSections(), and with --orbit each also from eight more directions.
if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const wide = process.argv.includes('--wide');
  const turns = process.argv.includes('--orbit') ? [[0.7, 0], [0.7, 0], [0.7, 0], [0.7, 0.4], [0.7, 0], [0.7, -0.8], [0.7, 0], [0.7, 0]] : [];
  const viewer = await openViewer();
  try {
    for (const [name, hash] of wide ? wideSections() : SECTIONS) {
      const page = await openSection(viewer, hash);
      for (const [k, turn] of [[0, 0], ...turns].entries()) {
        if (k > 0) await orbit(page, ...turn);
        const pairs = await measure(page);
        const { pairs: n, share, lowest } = summary(pairs);
        const worst = pairs.slice(0, 3).map((p) => `${p.ratio.toFixed(2)} (cos ${p.cosine.toFixed(2)})`).join(', ');
        const label = k > 0 ? `  turned ${k}` : name;
        console.log(`${label.padEnd(30)} ${String(n).padStart(4)} pairs  ${(100 * share).toFixed(0).padStart(3)}% >= 1.5:1  lowest ${lowest.toFixed(2)}:1  [${worst}]`);
        if (process.env.QUORVEL_CONTRAST_SHOTS && k === 0) await page.locator('#view').screenshot({ path: `${process.env.QUORVEL_CONTRAST_SHOTS}/${name.replace(/\W+/g, '-')}.png` });
      }
      await page.close();
    }
  } finally {
    await viewer.close();
  }
}
