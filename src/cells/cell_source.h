#pragma once
// The cells of a run, visited one at a time in cell-number order: a run never
// holds a list of all its cells, so its memory does not grow with the width.

#include "cell.h"

#include <cstdint>
#include <memory>

namespace quorvel {

// What a visit tells about the cell besides its vertices.
struct cell_info {
    vector4 centre;  // strictly inside the cell
    int texture = 1; // texture class of its section solid, 1 or 2
};

class cell_source {
  public:
    virtual ~cell_source() = default;

    // Number of cells; 0 when it does not fit in 64 bits.
    virtual std::uint64_t cell_count() const = 0;
    // The facets that every cell shares, appended to the (empty) list.
    virtual void facets(facet_list& facets) const = 0;
    // A box holding every vertex of every cell.
    virtual void bounds(vector4& low, vector4& high) const = 0;

    // Goes back to before cell 0.
    virtual void restart() = 0;
    // Appends the next cell's vertices to the (empty) list and describes the
    // cell; false, with nothing appended, after the last cell.
    virtual bool next(vertex_list& verts, cell_info& info) = 0;
};

// The packings' cells: make_packing_source (object.h).

// The cells of the width-n 16-cell honeycomb (sixteen_cell.h) in order, a
// cell of kind k with texture k.
std::unique_ptr<cell_source> make_sixteen_cell_source(int n);

struct polytope;
// One polytope (polytope.h) as the run's only cell, centred at its vertex
// centroid, with texture 1.
std::unique_ptr<cell_source> make_polytope_source(polytope p);

} // namespace quorvel
