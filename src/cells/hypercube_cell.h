#pragma once
// Hypercube cells of edge 2: 16 vertices and 8 cubic facets of 6 squares each.
// Vertex v = 8·bx + 4·by + 2·bz + bw is the centre plus (2bx-1, 2by-1, 2bz-1, 2bw-1).

#include "cell.h"

namespace quorvel {

void build_hypercube_cell(vertex_list& verts, facet_list& facets, vector4 centre);
void hypercube_vertices(vertex_list& verts, vector4 centre);
void hypercube_facets(facet_list& facets);

} // namespace quorvel
