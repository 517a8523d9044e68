/*
 * Flattens a cell's facets into one run of sides with offset arrays, after building the sorted
 * edges in which each side's number is searched.
 */
#include "cell_topology.h"

#include <algorithm>
#include <utility>

namespace quorvel {

cell_topology::cell_topology(facet_list cell_facets, std::size_t cell_vertex_count)
    : facets(std::move(cell_facets)), vertex_count(cell_vertex_count) {
    cell_edges(facets, edges);
    vertex_sets = make_facet_vertex_sets(facets);
    for (const facet& f : facets) {
        polygon_count += f.size();
        for (const polygon& poly : f) {
            for (std::size_t i = 0; i < poly.size(); i++) {
                const int from = poly[i], to = poly[(i + 1) % poly.size()];
                const auto at = std::lower_bound(edges.begin(), edges.end(), side_key(from, to));
                sides.push_back({from, to, static_cast<int>(at - edges.begin())});
            }
            polygon_sides.push_back(sides.size());
        }
        // A first facet of two triangles leaves polygon_sides at {0, 3, 6} and facet_polygons at
        // {0, 2}.
        facet_polygons.push_back(polygon_sides.size() - 1);
    }
}

} // namespace quorvel
