// A tone (a factor on its colour) for every face of the section, so that
// faces that meet along an edge differ in drawn luminance by a contrast
// ratio of at least 1.5:1, (L1 + 0.05)/(L2 + 0.05) with L the relative
// luminance of linear RGB. The lights alone cannot promise that: adjacent
// faces of a 600-cell turn by 16 degrees or less, and faces at larger angles
// can lie at equal angles to the lights.
//
// Once per section, build() finds the faces in the triangle soup and which
// of them meet along an edge, within a shell and between shells. Once per
// view, choose() predicts each visible face's lit colour as the Lambert
// material of the scene gives it, and walks the faces in a fixed order,
// those with more neighbours first: a face keeps its lit colour unless that
// lies too close to an already chosen neighbour's, and then moves just past
// its neighbours', down or up, whichever is nearer. Faces left too close are
// chosen again against all their neighbours, if need be with one neighbour
// moved too. The fixed order and the preference for the lit colour keep the
// tones still while the camera turns, except where a pair of faces passes
// the threshold.

// Chosen neighbours are kept at this ratio, above 1.5, for the drawn
// pixels' rounding.
const MARGIN = 1.55;
// A pair at this ratio or more needs no new choice.
const ENOUGH = MARGIN / 1.001;
// Faces are dimmed to no less than this share of their colour, so that it
// still reads.
const DARKEST = 0.1;
// Nor below this band (luminance + 0.05), nearly black, unless lit so.
const DIMMEST = 0.08;
// Faces whose unit normals have a dot product beyond this lie in one plane:
// glued faces of two cells when opposite, faces of two cells side by side
// when alike, which their colours tell apart.
const SAME_PLANE = 0.9999;
// Corners closer than this share of the section's extent are one vertex:
// two cells compute a shared vertex each on its own.
const MERGE = 1e-5;
const WEIGHTS = [0.2126, 0.7152, 0.0722];
// Faces kept per edge: four meet where two cells are glued along a face.
const FACE_SLOTS = 4;

// A slot for three whole numbers in a table of size slots (a power of 2),
// their bits mixed so that points of a lattice spread.
function slotOf(x, y, z, size) {
  let h = Math.imul(x, 0x9e3779b1) + Math.imul(y, 0x85ebca77) + Math.imul(z, 0xc2b2ae3d);
  h ^= h >>> 15;
  h = Math.imul(h, 0x2c1b3c6d);
  h ^= h >>> 12;
  return h & (size - 1);
}

// A typed array of at least n items, the given one when it is large enough.
export function room(array, n, Type) {
  if (array && array.length >= n) return array;
  let size = Math.max(1024, array ? array.length : 0);
  while (size < n) size *= 2;
  return new Type(size);
}

function tableSize(n) {
  let size = 1024;
  while (size < 2 * n) size *= 2;
  return size;
}

// The relative luminance of lit (linear RGB before the frame buffer's clamp)
// times t.
function luminanceAt(lit, at, t) {
  let y = 0;
  for (let k = 0; k < 3; k++) y += WEIGHTS[k] * Math.min(1, t * lit[at + k]);
  return y;
}

// The factor t at which luminanceAt(lit, at, t) is y, for y up to its value
// at t = 1 or at the clamp: channels that clamp stay at 1, the others scale.
function factorFor(lit, at, y) {
  let t = 1;
  for (let pass = 0; pass < 4; pass++) {
    let fixed = 0;
    let slope = 0;
    for (let k = 0; k < 3; k++) {
      if (t * lit[at + k] >= 1) fixed += WEIGHTS[k];
      else slope += WEIGHTS[k] * lit[at + k];
    }
    if (slope <= 0) return t;
    const next = Math.max(0, (y - fixed) / slope);
    if (Math.abs(next - t) < 1e-9) return next;
    t = next;
  }
  return t;
}

export class FaceTones {
  constructor() {
    this.faceCount = 0;
    this.cornerCount = 0;
    // Per corner, the factor on its colour that the shader applies.
    this.tones = new Float32Array(0);
    // The corners whose tones changed since the last upload, first and one
    // past the last.
    this.changed = [0, 0];
  }

  // Finds the faces of an update's buffers (three floats a corner) and the
  // pairs that meet along an edge. A face is a run of triangles of one shell
  // with one normal, written as the binding writes it, the fan (f0, fi,
  // fi+1) of its polygon f0 ... fm-1. shellStarts holds each shell's first
  // corner and one past the last.
  build(positions, normals, colours, corners, shellStarts) {
    this.clear(corners);
    const maxFaces = Math.floor(corners / 3);
    this.faceFirst = room(this.faceFirst, maxFaces + 1, Int32Array);
    this.faceNormal = room(this.faceNormal, 3 * maxFaces, Float32Array);
    this.facePoint = room(this.facePoint, 3 * maxFaces, Float32Array);
    this.faceCentre = room(this.faceCentre, 3 * maxFaces, Float32Array);
    this.faceColour = room(this.faceColour, 3 * maxFaces, Float32Array);
    this.faceOutward = room(this.faceOutward, maxFaces, Int8Array);
    this.faceTone = room(this.faceTone, maxFaces, Float32Array);
    const centre = this.faceCentre;
    let faces = 0;
    let extent = 0;
    for (let s = 0; s + 1 < shellStarts.length; s++) {
      const first = shellStarts[s];
      const end = Math.min(shellStarts[s + 1], corners);
      if (end <= first) continue;
      const shellFaces = faces;
      for (let c = first; c + 2 < end; c += 3) {
        const i = 3 * c;
        const last = 3 * (faces - 1);
        if (c !== first && normals[i] === this.faceNormal[last] && normals[i + 1] === this.faceNormal[last + 1] &&
          normals[i + 2] === this.faceNormal[last + 2]) continue;
        const f = 3 * faces;
        this.faceFirst[faces] = c;
        for (let k = 0; k < 3; k++) {
          this.faceNormal[f + k] = normals[i + k];
          this.facePoint[f + k] = positions[i + k];
          this.faceColour[f + k] = colours[i + k];
        }
        this.faceTone[faces] = 1;
        faces++;
      }
      this.faceFirst[faces] = end;
      // Each face's centre, inside it; their mean lies inside the convex
      // shell and tells outward normals.
      let sx = 0;
      let sy = 0;
      let sz = 0;
      for (let f = shellFaces; f < faces; f++) {
        const firstCorner = this.faceFirst[f];
        const m = (this.faceFirst[f + 1] - firstCorner) / 3 + 2;
        let x = 0;
        let y = 0;
        let z = 0;
        for (let k = 0; k < m; k++) {
          const c = 3 * FaceTones.polygonCorner(firstCorner, k, m);
          x += positions[c];
          y += positions[c + 1];
          z += positions[c + 2];
        }
        centre[3 * f] = x / m;
        centre[3 * f + 1] = y / m;
        centre[3 * f + 2] = z / m;
        sx += x / m;
        sy += y / m;
        sz += z / m;
        extent = Math.max(extent, Math.abs(x / m), Math.abs(y / m), Math.abs(z / m));
      }
      const n = faces - shellFaces;
      for (let f = shellFaces; f < faces; f++) {
        const i = 3 * f;
        const out = this.faceNormal[i] * (centre[i] - sx / n) + this.faceNormal[i + 1] * (centre[i + 1] - sy / n) +
          this.faceNormal[i + 2] * (centre[i + 2] - sz / n);
        this.faceOutward[f] = out < 0 ? -1 : 1;
      }
    }
    this.faceFirst[faces] = corners;
    this.faceCount = faces;
    // Corners closer than the quantum are one vertex, at the section's scale
    // (its faces' centres tell it well enough).
    this.quantum = Math.max(extent, 1e-30) * MERGE;
    this.hidden = room(this.hidden, faces, Uint8Array);
    this.hidden.fill(0, 0, faces);
    this.findGlued();
    this.findNeighbours(positions);
  }

  // The corner of the kth polygon vertex of face f, of m: the fan's first
  // corner, the second corner of each triangle, the last triangle's third.
  static polygonCorner(first, k, m) {
    return k === 0 ? first : k === m - 1 ? first + 3 * (m - 2) - 1 : first + 3 * k - 2;
  }

  // Faces that two cells share, one facing each way, lie inside the section:
  // found by their centres, before any vertex is merged, as they are most
  // of a large packing's faces.
  findGlued() {
    const faces = this.faceCount;
    const centre = this.faceCentre;
    const normal = this.faceNormal;
    const q = this.quantum;
    const size = tableSize(faces);
    this.faceSlots = room(this.faceSlots, size, Int32Array);
    const slots = this.faceSlots;
    slots.fill(-1, 0, size);
    this.centreKeys = room(this.centreKeys, 3 * Math.max(faces, 1), Int32Array);
    const keys = this.centreKeys;
    for (let f = 0; f < faces; f++) {
      keys[3 * f] = Math.round(centre[3 * f] / q);
      keys[3 * f + 1] = Math.round(centre[3 * f + 1] / q);
      keys[3 * f + 2] = Math.round(centre[3 * f + 2] / q);
      let h = slotOf(keys[3 * f], keys[3 * f + 1], keys[3 * f + 2], size);
      for (; slots[h] >= 0; h = (h + 1) & (size - 1)) {
        const g = slots[h];
        if (keys[3 * g] !== keys[3 * f] || keys[3 * g + 1] !== keys[3 * f + 1] || keys[3 * g + 2] !== keys[3 * f + 2])
          continue;
        const cosine = normal[3 * f] * normal[3 * g] + normal[3 * f + 1] * normal[3 * g + 1] +
          normal[3 * f + 2] * normal[3 * g + 2];
        if (cosine < -SAME_PLANE) this.hidden[f] = this.hidden[g] = 1;
      }
      slots[h] = f;
    }
  }

  // The polygon vertices of the faces not hidden, merged across cells, then
  // the faces that share a side.
  findNeighbours(positions) {
    const faces = this.faceCount;
    const q = this.quantum;
    let points = 0;
    for (let f = 0; f < faces; f++) if (!this.hidden[f]) points += (this.faceFirst[f + 1] - this.faceFirst[f]) / 3 + 2;
    const vertexSize = tableSize(points);
    this.vertexSlots = room(this.vertexSlots, vertexSize, Int32Array);
    this.vertexKeys = room(this.vertexKeys, 3 * points, Int32Array);
    this.polygon = room(this.polygon, points, Int32Array);
    this.polygonStart = room(this.polygonStart, faces + 1, Int32Array);
    const slots = this.vertexSlots;
    const keys = this.vertexKeys;
    slots.fill(-1, 0, vertexSize);
    let vertices = 0;
    let at = 0;
    const vertexOf = (c) => {
      const x = Math.round(positions[3 * c] / q);
      const y = Math.round(positions[3 * c + 1] / q);
      const z = Math.round(positions[3 * c + 2] / q);
      let h = slotOf(x, y, z, vertexSize);
      for (;; h = (h + 1) & (vertexSize - 1)) {
        const v = slots[h];
        if (v < 0) {
          slots[h] = vertices;
          keys[3 * vertices] = x;
          keys[3 * vertices + 1] = y;
          keys[3 * vertices + 2] = z;
          return vertices++;
        }
        if (keys[3 * v] === x && keys[3 * v + 1] === y && keys[3 * v + 2] === z) return v;
      }
    };
    for (let f = 0; f < faces; f++) {
      this.polygonStart[f] = at;
      if (this.hidden[f]) continue;
      const first = this.faceFirst[f];
      const m = (this.faceFirst[f + 1] - first) / 3 + 2;
      for (let k = 0; k < m; k++) this.polygon[at++] = vertexOf(FaceTones.polygonCorner(first, k, m));
    }
    this.polygonStart[faces] = at;

    const edgeSize = tableSize(at);
    this.edgeEnds = room(this.edgeEnds, 2 * edgeSize, Int32Array);
    this.edgeFaces = room(this.edgeFaces, FACE_SLOTS * edgeSize, Int32Array);
    const ends = this.edgeEnds;
    const edgeFaces = this.edgeFaces;
    ends.fill(-1, 0, 2 * edgeSize);
    edgeFaces.fill(-1, 0, FACE_SLOTS * edgeSize);
    this.pairs = room(this.pairs, 2 * Math.max(at, 1), Int32Array);
    let pairs = 0;
    for (let f = 0; f < faces; f++) {
      const first = this.polygonStart[f];
      const end = this.polygonStart[f + 1];
      for (let j = first; j < end; j++) {
        const p = this.polygon[j];
        const r = this.polygon[j + 1 < end ? j + 1 : first];
        if (p === r) continue;
        const a = Math.min(p, r);
        const b = Math.max(p, r);
        let h = slotOf(a, b, 0, edgeSize);
        while (ends[2 * h] >= 0 && (ends[2 * h] !== a || ends[2 * h + 1] !== b)) h = (h + 1) & (edgeSize - 1);
        ends[2 * h] = a;
        ends[2 * h + 1] = b;
        const slot = FACE_SLOTS * h;
        for (let k = 0; k < FACE_SLOTS; k++) {
          const g = edgeFaces[slot + k];
          if (g === f) break;
          if (g < 0) {
            edgeFaces[slot + k] = f;
            break;
          }
          if (2 * pairs + 2 > this.pairs.length) {
            const grown = new Int32Array(2 * this.pairs.length);
            grown.set(this.pairs);
            this.pairs = grown;
          }
          this.pairs[2 * pairs] = g;
          this.pairs[2 * pairs + 1] = f;
          pairs++;
        }
      }
    }
    this.linkNeighbours(pairs);
  }

  // Faces glued to another cell's are hidden. Faces of two cells side by
  // side in one plane and in one colour look like one face and take one
  // tone: the first of them, the root, stands for all. The other pairs
  // become each root's list of neighbouring roots.
  linkNeighbours(pairs) {
    const faces = this.faceCount;
    const normal = this.faceNormal;
    const colour = this.faceColour;
    this.root = room(this.root, faces, Int32Array);
    const root = this.root;
    for (let f = 0; f < faces; f++) root[f] = f;
    const find = (f) => {
      while (root[f] !== f) f = root[f] = root[root[f]];
      return f;
    };
    const cosine = (f, g) => normal[3 * f] * normal[3 * g] + normal[3 * f + 1] * normal[3 * g + 1] +
      normal[3 * f + 2] * normal[3 * g + 2];
    const sameColour = (f, g) => colour[3 * f] === colour[3 * g] && colour[3 * f + 1] === colour[3 * g + 1] &&
      colour[3 * f + 2] === colour[3 * g + 2];
    for (let p = 0; p < pairs; p++) {
      const f = this.pairs[2 * p];
      const g = this.pairs[2 * p + 1];
      const c = cosine(f, g);
      if (c < -SAME_PLANE) this.hidden[f] = this.hidden[g] = 1;
      else if (c > SAME_PLANE && sameColour(f, g)) {
        const [a, b] = [find(f), find(g)];
        if (a !== b) root[Math.max(a, b)] = Math.min(a, b);
      }
    }
    for (let f = 0; f < faces; f++) root[f] = find(f);
    this.neighbourStart = room(this.neighbourStart, faces + 1, Int32Array);
    const start = this.neighbourStart;
    start.fill(0, 0, faces + 1);
    // Each linked pair as its roots, or null.
    const link = (p) => {
      const f = this.pairs[2 * p];
      const g = this.pairs[2 * p + 1];
      if (this.hidden[f] || this.hidden[g] || Math.abs(cosine(f, g)) > SAME_PLANE || root[f] === root[g]) return null;
      return [root[f], root[g]];
    };
    for (let p = 0; p < pairs; p++) {
      const roots = link(p);
      if (!roots) continue;
      start[roots[0] + 1]++;
      start[roots[1] + 1]++;
    }
    for (let f = 0; f < faces; f++) start[f + 1] += start[f];
    this.neighbours = room(this.neighbours, start[faces], Int32Array);
    this.fillAt = room(this.fillAt, faces, Int32Array);
    this.fillAt.set(start.subarray(0, faces));
    for (let p = 0; p < pairs; p++) {
      const roots = link(p);
      if (!roots) continue;
      this.neighbours[this.fillAt[roots[0]]++] = roots[1];
      this.neighbours[this.fillAt[roots[1]]++] = roots[0];
    }
    // The order of choice: faces with more neighbours first, as they have
    // fewer bands left, then by index; fixed for the section, so that the
    // tones stay while the camera turns.
    this.order = room(this.order, faces, Int32Array);
    this.rank = room(this.rank, faces, Int32Array);
    let most = 0;
    for (let f = 0; f < faces; f++) most = Math.max(most, start[f + 1] - start[f]);
    const next = new Int32Array(most + 2);
    for (let f = 0; f < faces; f++) next[most - (start[f + 1] - start[f]) + 1]++;
    for (let d = 0; d <= most; d++) next[d + 1] += next[d];
    for (let f = 0; f < faces; f++) {
      const k = next[most - (start[f + 1] - start[f])]++;
      this.order[k] = f;
      this.rank[f] = k;
    }
    const maxFaces = Math.max(faces, 1);
    this.lit = room(this.lit, 3 * maxFaces, Float32Array);
    this.band = room(this.band, maxFaces, Float64Array);
    this.visible = room(this.visible, maxFaces, Uint8Array);
  }

  // Chooses the tones for a camera at eye (section coordinates), lit by
  // lights = { up, sky, ground, directions: [{ direction, colour }] } (unit
  // vectors toward the lights, linear colours times intensity) as a
  // double-sided Lambert material is. Gives whether any tone changed since
  // the last upload; the corners changed are in this.changed.
  choose(eye, lights) {
    const faces = this.faceCount;
    const { faceNormal: normal, facePoint: point, faceColour: colour, lit, visible } = this;
    for (let f = 0; f < faces; f++) {
      const i = 3 * f;
      const toward = normal[i] * (eye[0] - point[i]) + normal[i + 1] * (eye[1] - point[i + 1]) +
        normal[i + 2] * (eye[2] - point[i + 2]);
      // A face turned away from the eye is hidden by its own convex shell.
      visible[f] = !this.hidden[f] && toward * this.faceOutward[f] > 0 ? 1 : 0;
      if (!visible[f]) continue;
      // The material lights the side that faces the eye.
      const side = toward < 0 ? -1 : 1;
      const nx = side * normal[i];
      const ny = side * normal[i + 1];
      const nz = side * normal[i + 2];
      const up = 0.5 * (nx * lights.up[0] + ny * lights.up[1] + nz * lights.up[2]) + 0.5;
      for (let k = 0; k < 3; k++) lit[i + k] = lights.ground[k] + (lights.sky[k] - lights.ground[k]) * up;
      for (const { direction: d, colour: c } of lights.directions) {
        const facing = nx * d[0] + ny * d[1] + nz * d[2];
        if (facing > 0) for (let k = 0; k < 3; k++) lit[i + k] += facing * c[k];
      }
      for (let k = 0; k < 3; k++) lit[i + k] *= colour[i + k] / Math.PI;
    }

    const root = this.root;
    for (let k = 0; k < faces; k++) {
      const f = this.order[k];
      if (visible[f] && root[f] === f) this.band[f] = this.settle(f);
    }
    // Faces that the first pass left too close to a neighbour, chosen again
    // against all their neighbours, or with one neighbour moved too; a few
    // times at most.
    for (let pass = 0; pass < 4; pass++) {
      let repaired = 0;
      for (let f = 0; f < faces; f++) {
        if (!visible[f] || root[f] !== f || this.worstRatio(f, this.band[f], faces) >= ENOUGH) continue;
        this.band[f] = this.best(f);
        if (this.worstRatio(f, this.band[f], faces) < ENOUGH) this.moveWithNeighbour(f);
        repaired++;
      }
      if (repaired === 0) break;
    }
    if (this.tooClose(faces) > 0) this.colourAgain(faces);

    let low = this.cornerCount;
    let high = 0;
    for (let f = 0; f < faces; f++) {
      if (!visible[f]) continue;
      const t = this.factor(root[f], this.band[root[f]]);
      if (Math.abs(t - this.faceTone[f]) <= 1e-4) continue;
      this.faceTone[f] = t;
      const first = this.faceFirst[f];
      const end = this.faceFirst[f + 1];
      this.tones.fill(t, first, end);
      low = Math.min(low, first);
      high = Math.max(high, end);
    }
    if (high > low) this.changed = [Math.min(low, this.changed[0]), Math.max(high, this.changed[1])];
    return this.changed[1] > this.changed[0];
  }

  // The face's bands (luminance + 0.05) in reach: as lit, and the least and
  // most that a tone gives it.
  reach(f) {
    const lit = this.lit;
    const i = 3 * f;
    const natural = luminanceAt(lit, i, 1) + 0.05;
    const brightest = Math.max(lit[i], lit[i + 1], lit[i + 2]);
    const lowest = Math.max(luminanceAt(lit, i, DARKEST) + 0.05, Math.min(natural, DIMMEST));
    const highest = brightest >= 1 || brightest <= 0 ? natural : luminanceAt(lit, i, 1 / brightest) + 0.05;
    return [natural, lowest, highest];
  }

  // The first choice, against the neighbours chosen before: the lit band,
  // moved down below every neighbour's that holds it, or up above them.
  settle(f) {
    const [natural, lowest, highest] = this.reach(f);
    const start = this.neighbourStart[f];
    const end = this.neighbourStart[f + 1];
    const band = this.band;
    const move = (down) => {
      let u = natural;
      for (let moved = true; moved;) {
        moved = false;
        for (let j = start; j < end; j++) {
          const g = this.neighbours[j];
          if (this.rank[g] >= this.rank[f] || !this.visible[g]) continue;
          if (u > band[g] / MARGIN && u < band[g] * MARGIN) {
            u = down ? band[g] / MARGIN : band[g] * MARGIN;
            moved = true;
          }
        }
      }
      return u;
    };
    // The nearer of the two, so that dim faces go up rather than into the
    // dark.
    const below = move(true);
    const above = move(false);
    const canGoDown = below >= lowest;
    const canGoUp = above <= highest;
    if (canGoDown && canGoUp) return natural / below <= above / natural ? below : above;
    if (canGoDown) return below;
    return canGoUp ? above : this.best(f, this.rank[f]);
  }

  // The least ratio of band u of face f to its visible neighbours chosen
  // before rank before.
  worstRatio(f, u, before, except = -1) {
    let worst = Infinity;
    for (let j = this.neighbourStart[f]; j < this.neighbourStart[f + 1]; j++) {
      const g = this.neighbours[j];
      if (this.rank[g] >= before || !this.visible[g] || g === except) continue;
      const b = this.band[g];
      worst = Math.min(worst, u > b ? u / b : b / u);
    }
    return worst;
  }

  // The band in reach that lies farthest (up to the margin) from its
  // visible neighbours chosen before rank before, and of those the nearest
  // to its lit one: the candidates are the ends of its reach and of the
  // neighbours' margins.
  best(f, before = this.faceCount) {
    const [natural, lowest, highest] = this.reach(f);
    let chosen = natural;
    let chosenWorst = Math.min(MARGIN, this.worstRatio(f, natural, before));
    const consider = (u) => {
      if (!(u >= lowest && u <= highest)) return;
      const worst = Math.min(MARGIN, this.worstRatio(f, u, before));
      if (worst > chosenWorst * 1.0001 ||
        (worst >= chosenWorst / 1.0001 && Math.abs(Math.log(u / natural)) < Math.abs(Math.log(chosen / natural)))) {
        chosen = u;
        chosenWorst = worst;
      }
    };
    consider(lowest);
    consider(highest);
    for (let j = this.neighbourStart[f]; j < this.neighbourStart[f + 1]; j++) {
      const g = this.neighbours[j];
      if (this.rank[g] >= before || !this.visible[g]) continue;
      consider(this.band[g] / MARGIN);
      consider(this.band[g] * MARGIN);
    }
    return chosen;
  }

  // For a face that no band of its own parts from its neighbours: the
  // nearest band to its lit one of each neighbour in turn that keeps that
  // neighbour clear of its other neighbours, until one leaves the face a
  // band clear of all.
  moveWithNeighbour(f) {
    const all = this.faceCount;
    for (let j = this.neighbourStart[f]; j < this.neighbourStart[f + 1]; j++) {
      const h = this.neighbours[j];
      if (!this.visible[h]) continue;
      const kept = this.band[h];
      const [natural, lowest, highest] = this.reach(h);
      const candidates = [lowest, highest];
      for (let i = this.neighbourStart[h]; i < this.neighbourStart[h + 1]; i++) {
        const g = this.neighbours[i];
        if (g === f || !this.visible[g]) continue;
        candidates.push(this.band[g] / MARGIN, this.band[g] * MARGIN);
      }
      // Bands that leave the face room beside its other neighbours: level
      // with one, or two margins from it.
      for (let i = this.neighbourStart[f]; i < this.neighbourStart[f + 1]; i++) {
        const g = this.neighbours[i];
        if (g === h || !this.visible[g]) continue;
        candidates.push(this.band[g], this.band[g] / (MARGIN * MARGIN), this.band[g] * MARGIN * MARGIN);
      }
      candidates.sort((a, b) => Math.abs(Math.log(a / natural)) - Math.abs(Math.log(b / natural)));
      for (const v of candidates) {
        if (!(v >= lowest && v <= highest) || this.worstRatio(h, v, all, f) < ENOUGH) continue;
        this.band[h] = v;
        const u = this.best(f);
        if (this.worstRatio(f, u, all) >= ENOUGH) {
          this.band[f] = u;
          return true;
        }
      }
      this.band[h] = kept;
    }
    return false;
  }

  // How many visible faces lie too close to a neighbour.
  tooClose(faces) {
    let count = 0;
    for (let f = 0; f < faces; f++)
      if (this.visible[f] && this.root[f] === f && this.worstRatio(f, this.band[f], faces) < ENOUGH) count++;
    return count;
  }

  // Where the choice above leaves faces too close to a neighbour (round
  // faces with ten or twelve neighbours, from some directions), every band
  // chosen again as a colouring of the faces by the rungs of one ladder of
  // bands a margin apart (the same for all, so that a neighbour blocks one
  // rung, not two), from the highest band in any face's reach down: the
  // face with most rungs blocked by its neighbours chosen so far goes next
  // and takes the free rung in its reach nearest its lit band (or, with none
  // free, the best band). Kept only when fewer faces are left too close.
  colourAgain(faces) {
    const before = this.tooClose(faces);
    this.saved = room(this.saved, 2 * faces, Float64Array);
    this.saved.set(this.band.subarray(0, faces));
    this.saved.set(this.rank.subarray(0, faces), faces);
    let top = 0;
    const waiting = [];
    for (let f = 0; f < faces; f++) {
      if (!this.visible[f] || this.root[f] !== f) continue;
      top = Math.max(top, this.reach(f)[2]);
      waiting.push(f);
      this.rank[f] = faces; // not chosen yet
    }
    const rungs = [];
    for (let u = top * 1.0001; u > 0.05 && rungs.length < 30; u /= MARGIN) rungs.push(u);
    this.blocked = room(this.blocked, faces, Int32Array);
    this.blocked.fill(0, 0, faces);
    const count = (mask) => {
      let n = 0;
      for (let m = mask; m; m &= m - 1) n++;
      return n;
    };
    for (let k = 0; waiting.length > 0; k++) {
      let at = 0;
      for (let w = 1; w < waiting.length; w++) {
        const f = waiting[w];
        const g = waiting[at];
        const d = count(this.blocked[f]) - count(this.blocked[g]);
        if (d > 0 || (d === 0 && this.neighbourStart[f + 1] - this.neighbourStart[f] >
          this.neighbourStart[g + 1] - this.neighbourStart[g])) at = w;
      }
      const f = waiting[at];
      waiting[at] = waiting[waiting.length - 1];
      waiting.pop();
      this.rank[f] = k;
      const [natural, lowest, highest] = this.reach(f);
      let chosen = -1;
      rungs.forEach((u, r) => {
        if (u < lowest || u > highest || (this.blocked[f] >> r) & 1) return;
        if (chosen < 0 || Math.abs(Math.log(u / natural)) < Math.abs(Math.log(chosen / natural))) chosen = u;
      });
      const band = chosen > 0 ? chosen : this.best(f, k);
      this.band[f] = band;
      let mask = 0;
      rungs.forEach((u, r) => {
        if ((u > band ? u / band : band / u) < ENOUGH) mask |= 1 << r;
      });
      for (let j = this.neighbourStart[f]; j < this.neighbourStart[f + 1]; j++) this.blocked[this.neighbours[j]] |= mask;
    }
    const after = this.tooClose(faces);
    this.rank.set(this.saved.subarray(faces, 2 * faces));
    if (after >= before) this.band.set(this.saved.subarray(0, faces));
  }

  // The tone that gives face f band u.
  factor(f, u) {
    const lit = this.lit;
    const i = 3 * f;
    const natural = luminanceAt(lit, i, 1) + 0.05;
    if (Math.abs(u - natural) < 1e-12) return 1;
    // Up only as far as no channel clamps: the luminance scales with it.
    return u < natural ? factorFor(lit, i, u - 0.05) : (u - 0.05) / (natural - 0.05);
  }

  // Every one of corners at tone 1, and no faces to choose for, until
  // build() finds them.
  clear(corners) {
    this.cornerCount = corners;
    this.faceCount = 0;
    this.tones = room(this.tones, corners, Float32Array);
    this.tones.fill(1, 0, corners);
    this.changed = [0, corners];
  }

  // Marks the tones as uploaded.
  uploaded() {
    this.changed = [this.cornerCount, 0];
  }
}
