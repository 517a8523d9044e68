#pragma once
// The box that holds what POV-Ray draws of a section solid: the solid is the
// intersection of the half-spaces of its planes as the scene writes them,
// each number rounded to 6 significant digits.

#include "../core/vector4.h"
#include "../section/section_planes.h"
#include "../section/section_polyhedron.h"

namespace quorvel {

struct solid_box {
    vector3 min, max;
    bool bounded = false; // false: no box is known to hold the solid
};

// For a section with volume: the box of its vertices, grown about their
// centre c by the factor 1 + λ, λ = (a + b R) / (r - b R), where r is the
// least distance from c to a plane, R the greatest from c to a vertex, and
// a and b the largest changes that the rounding makes to a plane's distance
// from c and to its unit normal. A point y of the rounded solid has
// n·(y - c) <= r_j + a + b |y - c| for each exact plane j, so lies in
// c + (1 + (a + b |y - c|) / r) (section - c), which bounds |y - c| and
// gives the factor; no wider box follows from the rounding alone. Without
// volume: the box of the section's vertices, not grown (flat when the
// section is flat along an axis), so that the solid, which has no inside,
// shows no more than it does unbounded and nothing beyond the section.
// Unbounded when the section has no vertex or
// is too thin for the bound (r <= b R).
solid_box section_solid_box(const section_polyhedron& section, const plane_list& planes,
                            const section_tolerance& tolerance = {});

} // namespace quorvel
