#pragma once
// 24-cell cells of edge 2 and circumradius 2: 24 vertices and 24 octahedral
// facets of 8 triangles each. Vertices 0 to 15 are numbered as the hypercube's;
// 16 to 23 lie 2 from the centre along -w, +w, -y, +y, +z, -z, -x and +x.

#include "cell.h"

namespace quorvel {

void build_24cell_cell(vertex_list& verts, facet_list& facets, vector4 centre);
void cell24_vertices(vertex_list& verts, vector4 centre);
void cell24_facets(facet_list& facets);

} // namespace quorvel
