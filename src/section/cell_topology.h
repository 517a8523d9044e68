#pragma once
// What every cell of one kind shares: its facets, its distinct edges and the
// facets' vertex sets that the section works on. Built once, used per cell.

#include "../cells/cell.h"
#include "edge_index.h"
#include "section_planes.h"

#include <cstddef>

namespace quorvel {

struct cell_topology {
    facet_list facets;
    edge_index edges;
    facet_vertex_sets vertex_sets;
    std::size_t vertex_count = 0;  // vertices of one cell
    std::size_t polygon_count = 0; // polygons of all facets, shared ones counted per facet

    cell_topology() = default;
    // The topology of cells with vertex_count vertices bounded by facets.
    cell_topology(facet_list facets, std::size_t vertex_count);
};

} // namespace quorvel
