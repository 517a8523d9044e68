#pragma once
// The two-cell test arrangement: a 24-cell at the origin and a copy turned by
// an eighth of a turn in the x-y and z-w planes at once.

#include "cell.h"

namespace quorvel {

// Builds a 24-cell at (centre x, y, z, 0); when centre.w is exactly 1 the
// vertices are then turned about the origin of 4-space.
void build_pair_cell(vertex_list& verts, facet_list& facets, vector4 centre);
void pair_vertices(vertex_list& verts, vector4 centre);

} // namespace quorvel
