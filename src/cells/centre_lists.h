#pragma once
// The centres of the cells of each packing, and the table that maps a pack
// type to its centre list and cell builder.

#include "cell.h"

namespace quorvel {

// n^4 centres 2 apart filling [-(n-1), n-1]^4; x changes slowest, w fastest.
centre_list hypercube_centres(int n);
// The hypercube grid points whose index sum is even.
centre_list cell24_centres(int n);
// (0, 0, 0, 0) and (0, 0, 0, 1), whatever n is.
centre_list pair_centres(int n);

// Number of centres that the packing of a type and width has (0 when the
// count does not fit in a size_t); for type 4, the 16-cell packing, its
// number of cells.
std::size_t centre_count(int pack_type, int n);

struct packing {
    centre_list_fn centres;
    cell_builder_fn build;
    cell_vertices_fn vertices;
    cell_facets_fn facets;
};

// Pack type 1: hypercubes, 2: 24-cells, 3: the two-cell test arrangement.
const packing& packing_for(int pack_type);

} // namespace quorvel
