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
// material of the scene gives it, and walks the faces in a fixed order: a
// face keeps its lit colour unless that lies too close to an already chosen
// neighbour, and is then dimmed just below the nearest neighbour's band (or,
// when it cannot go lower, brightened just above it). The fixed order and
// the preference for the lit colour keep the tones still while the camera
// turns, except where a pair of faces passes the threshold.

// Chosen neighbours are kept at this ratio, above 1.5, for the drawn
// pixels' rounding.
const MARGIN = 1.54;
// Faces are dimmed to no less than this share of their colour, so that it
// still reads.
const DARKEST = 0.15;
// Faces whose unit normals have a dot product beyond this lie in one plane:
// glued faces of two cells when opposite, faces of two cells side by side
// when alike, which their colours tell apart.
const SAME_PLANE = 0.9999;
// Corners closer than this share of the section's extent are one vertex:
// two cells compute a shared vertex each on its own.
const MERGE = 1e-5;
const WEIGHTS = [0.2126, 0.7152, 0.0722];
const FACE_SLOTS = 4;

// A typed array of at least n items, the given one when it is large enough.
function room(array, n, Type) {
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
    // The corners whose tones changed in the last choose(), first and one
    // past the last.
    this.changed = [0, 0];
  }

  // Finds the faces of an update's buffers (three floats a corner; a face is
  // a run of triangles of one shell with one normal) and the pairs that meet
  // along an edge. shellStarts holds each shell's first corner and one past
  // the last.
  build(positions, normals, colours, corners, shellStarts) {
    this.cornerCount = corners;
    this.tones = room(this.tones, corners, Float32Array);
    this.tones.fill(1, 0, corners);
    this.changed = [0, corners];
    const maxFaces = Math.floor(corners / 3);
    this.faceFirst = room(this.faceFirst, maxFaces + 1, Int32Array);
    this.faceNormal = room(this.faceNormal, 3 * maxFaces, Float32Array);
    this.facePoint = room(this.facePoint, 3 * maxFaces, Float32Array);
    this.faceColour = room(this.faceColour, 3 * maxFaces, Float32Array);
    this.faceOutward = room(this.faceOutward, maxFaces, Int8Array);
    this.faceTone = room(this.faceTone, maxFaces, Float32Array);
    let faces = 0;
    for (let s = 0; s + 1 < shellStarts.length; s++) {
      const first = shellStarts[s];
      const end = Math.min(shellStarts[s + 1], corners);
      if (end <= first) continue;
      // A point inside the convex shell, to tell outward normals.
      let cx = 0;
      let cy = 0;
      let cz = 0;
      for (let c = first; c < end; c++) {
        cx += positions[3 * c];
        cy += positions[3 * c + 1];
        cz += positions[3 * c + 2];
      }
      const n = end - first;
      cx /= n;
      cy /= n;
      cz /= n;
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
        const out = normals[i] * (positions[i] - cx) + normals[i + 1] * (positions[i + 1] - cy) +
          normals[i + 2] * (positions[i + 2] - cz);
        this.faceOutward[faces] = out < 0 ? -1 : 1;
        this.faceTone[faces] = 1;
        faces++;
      }
    }
    this.faceFirst[faces] = corners;
    this.faceCount = faces;
    this.findNeighbours(positions, corners);
  }

  // The vertex of every corner, merged across cells, then the faces that
  // share an edge (each edge keeps up to FACE_SLOTS faces: four meet where
  // two cells are glued along a face).
  findNeighbours(positions, corners) {
    let extent = 0;
    for (let i = 0; i < 3 * corners; i++) extent = Math.max(extent, Math.abs(positions[i]));
    const quantum = Math.max(extent, 1e-30) * MERGE;
    const vertexSize = tableSize(corners);
    this.vertexSlots = room(this.vertexSlots, vertexSize, Int32Array);
    this.vertexKeys = room(this.vertexKeys, 3 * corners, Int32Array);
    this.cornerVertex = room(this.cornerVertex, corners, Int32Array);
    const slots = this.vertexSlots;
    const keys = this.vertexKeys;
    slots.fill(-1, 0, vertexSize);
    let vertices = 0;
    for (let c = 0; c < corners; c++) {
      const x = Math.round(positions[3 * c] / quantum);
      const y = Math.round(positions[3 * c + 1] / quantum);
      const z = Math.round(positions[3 * c + 2] / quantum);
      let h = (Math.imul(x, 73856093) ^ Math.imul(y, 19349663) ^ Math.imul(z, 83492791)) & (vertexSize - 1);
      for (;;) {
        const v = slots[h];
        if (v < 0) {
          slots[h] = vertices;
          keys[3 * vertices] = x;
          keys[3 * vertices + 1] = y;
          keys[3 * vertices + 2] = z;
          this.cornerVertex[c] = vertices++;
          break;
        }
        if (keys[3 * v] === x && keys[3 * v + 1] === y && keys[3 * v + 2] === z) {
          this.cornerVertex[c] = v;
          break;
        }
        h = (h + 1) & (vertexSize - 1);
      }
    }

    const edgeSize = tableSize(corners);
    this.edgeEnds = room(this.edgeEnds, 2 * edgeSize, Int32Array);
    this.edgeFaces = room(this.edgeFaces, FACE_SLOTS * edgeSize, Int32Array);
    const ends = this.edgeEnds;
    const edgeFaces = this.edgeFaces;
    ends.fill(-1, 0, 2 * edgeSize);
    edgeFaces.fill(-1, 0, FACE_SLOTS * edgeSize);
    this.pairs = room(this.pairs, 2 * corners, Int32Array);
    let pairs = 0;
    const vertexOf = this.cornerVertex;
    for (let f = 0; f < this.faceCount; f++) {
      for (let c = this.faceFirst[f]; c < this.faceFirst[f + 1]; c += 3) {
        for (let k = 0; k < 3; k++) {
          const p = vertexOf[c + k];
          const q = vertexOf[c + (k + 1) % 3];
          if (p === q) continue;
          const a = Math.min(p, q);
          const b = Math.max(p, q);
          let h = (Math.imul(a, 73856093) ^ Math.imul(b, 19349663)) & (edgeSize - 1);
          while (ends[2 * h] >= 0 && (ends[2 * h] !== a || ends[2 * h + 1] !== b)) h = (h + 1) & (edgeSize - 1);
          ends[2 * h] = a;
          ends[2 * h + 1] = b;
          const slot = FACE_SLOTS * h;
          for (let j = 0; j < FACE_SLOTS; j++) {
            const g = edgeFaces[slot + j];
            if (g === f) break;
            if (g < 0) {
              edgeFaces[slot + j] = f;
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
    this.hidden = room(this.hidden, faces, Uint8Array);
    this.hidden.fill(0, 0, faces);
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
    for (let f = 0; f < faces; f++) if (visible[f] && root[f] === f) this.band[f] = this.settle(f);
    // Faces that the first pass left too close to a neighbour, chosen again
    // against all their neighbours, a few times at most.
    for (let pass = 0; pass < 4; pass++) {
      let repaired = 0;
      for (let f = 0; f < faces; f++) {
        if (!visible[f] || root[f] !== f || this.worstRatio(f, this.band[f], faces) >= MARGIN / 1.01) continue;
        this.band[f] = this.best(f);
        repaired++;
      }
      if (repaired === 0) break;
    }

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
    const lowest = luminanceAt(lit, i, DARKEST) + 0.05;
    const highest = brightest >= 1 || brightest <= 0 ? natural : luminanceAt(lit, i, 1 / brightest) + 0.05;
    return [natural, lowest, highest];
  }

  // The first choice, against the neighbours of lower index: the lit band,
  // moved down below every neighbour's that holds it, or failing that, up
  // above them.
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
          if (g >= f || !this.visible[g]) continue;
          if (u > band[g] / MARGIN && u < band[g] * MARGIN) {
            u = down ? band[g] / MARGIN : band[g] * MARGIN;
            moved = true;
          }
        }
      }
      return u;
    };
    const below = move(true);
    if (below >= lowest) return below;
    const above = move(false);
    return above <= highest ? above : this.best(f, f);
  }

  // The least ratio of band u of face f to its visible neighbours' below
  // index before.
  worstRatio(f, u, before) {
    let worst = Infinity;
    for (let j = this.neighbourStart[f]; j < this.neighbourStart[f + 1]; j++) {
      const g = this.neighbours[j];
      if (g >= before || !this.visible[g]) continue;
      const b = this.band[g];
      worst = Math.min(worst, u > b ? u / b : b / u);
    }
    return worst;
  }

  // The band in reach that lies farthest (up to the margin) from its
  // visible neighbours' below index before, and of those the nearest to its
  // lit one: the candidates are the ends of its reach and of the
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
      if (g >= before || !this.visible[g]) continue;
      consider(this.band[g] / MARGIN);
      consider(this.band[g] * MARGIN);
    }
    return chosen;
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

  // Marks the tones as uploaded.
  uploaded() {
    this.changed = [this.cornerCount, 0];
  }
}
