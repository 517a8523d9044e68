#pragma once
// The data of one convex cell of 4-space and the shapes of the functions that
// build packings of such cells.

#include "../core/vector4.h"

#include <vector>

namespace quorvel {

// The cell's vertices, indexed from 0.
using vertex_list = std::vector<vector4>;
// Vertex indices in cyclic order around a two-dimensional face of the cell.
using polygon = std::vector<int>;
// A three-dimensional facet as the polygons that bound it.
using facet = std::vector<polygon>;
using facet_list = std::vector<facet>;

using centre_list = std::vector<vector4>;

// The cell centres of a packing of width n, in cell-number order.
using centre_list_fn = centre_list (*)(int n);
// Appends one cell around centre to the (empty) lists.
using cell_builder_fn = void (*)(vertex_list& verts, facet_list& facets, vector4 centre);

// The two halves of a cell builder. A pack type's topology is the same for
// every cell, so the driver builds the facets once and only the vertices per cell.
using cell_vertices_fn = void (*)(vertex_list& verts, vector4 centre);
using cell_facets_fn = void (*)(facet_list& facets);

} // namespace quorvel
