#pragma once
// The 16-cell honeycomb of width n, the alternation of the hypercube packing of
// the same width. The hypercubes' corners have every coordinate in {-n, -n+2,
// ..., n}; a corner k is kept when (k0 + k1 + k2 + k3) / 2 is even and removed
// when it is odd. The cells, in this order:
// - per hypercube centre, in pack type 1's order, the 16-cell of the 8 kept
//   corners of that hypercube (kind 1);
// - per removed corner with every |ki| < n, in the same nested order (x
//   slowest, w fastest), the 16-cell with vertices k ± 2ei (kind 2).
// Both are regular 16-cells of edge 2√2. They fill the region without
// overlaps except for the corner pieces around the removed corners on its
// boundary, which no cell covers.

#include "cell.h"

#include <cstddef>

namespace quorvel {

struct sixteen_cell_place {
    vector4 centre;
    int kind = 1; // 1: inside a hypercube, 2: around a removed corner
};

// Whether the hypercube corner k is a vertex of the honeycomb.
bool corner_is_kept(const vector4& k);

// Number of cells of the width-n honeycomb (0 for n < 1, or when the count
// does not fit in a size_t).
std::size_t sixteen_cell_count(int n);

// Cell i of the width-n honeycomb, for i < sixteen_cell_count(n), computed
// from i alone.
sixteen_cell_place sixteen_cell_at(int n, std::size_t i);

// Appends the cell's 8 vertices as 4 antipodal pairs: vertices 2j and 2j + 1
// are centre + a and centre - a for the pair's axis a.
void sixteen_cell_vertices(vertex_list& verts, const sixteen_cell_place& cell);

// The 16 tetrahedral facets of 4 triangles each, shared by both kinds: a facet
// takes one vertex from each antipodal pair.
void sixteen_cell_facets(facet_list& facets);

} // namespace quorvel
