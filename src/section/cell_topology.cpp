#include "cell_topology.h"

#include <utility>

namespace quorvel {

cell_topology::cell_topology(facet_list cell_facets, std::size_t cell_vertex_count)
    : facets(std::move(cell_facets)), vertex_count(cell_vertex_count) {
    cell_edges(facets, edges);
    vertex_sets = make_facet_vertex_sets(facets);
    for (const facet& f : facets)
        polygon_count += f.size();
}

} // namespace quorvel
