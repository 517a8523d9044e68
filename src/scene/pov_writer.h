#pragma once
// The POV-Ray scene: a preamble that opens one top-level union, per cell its
// point and edge arrays, the shapes that draw them and, for a crossed cell,
// its section solid, then the footer that closes the union.

#include "../core/text_out.h"
#include "../core/vector4.h"
#include "../section/edge_index.h"
#include "../section/section_planes.h"

#include <string>
#include <vector>

namespace quorvel {

void write_pov_header(text_out& out);
void write_pov_footer(text_out& out);

// Declares hcN_num_points, hcN_points, hcN_num_edges and, when there are
// edges, hcN_edges, for cell number N.
void write_cell_arrays(text_out& out, long long cell_number, const std::vector<vector3>& points,
                       const edge_index& edges);

// The spheres and cylinders that draw cell N from its arrays.
void write_cell_shapes(text_out& out, long long cell_number);

// One intersection of the planes' inner half-spaces with texture txT; a solid
// of fewer than two planes is switched off with #if(0).
void write_cell_solid(text_out& out, const plane_list& planes, int texture);

// "<x, y, z>": digits > 0 significant digits as "%.*g" prints them, otherwise
// -digits digits after the point as "%.*f" prints them.
std::string format_vector3(const vector3& v, int digits);

} // namespace quorvel
