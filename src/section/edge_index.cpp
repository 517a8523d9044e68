#include "edge_index.h"

#include <algorithm>

namespace quorvel {

void edge_index::insert(const std::vector<edge_key>& keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
}

void cell_edges(const facet_list& facets, edge_index& edges) {
    std::vector<edge_key> sides;
    for (const facet& f : facets)
        for (const polygon& poly : f) {
            std::size_t n = poly.size();
            for (std::size_t k = 0; k < n; k++) {
                int p = poly[k];
                int q = poly[(k + 1) % n];
                sides.push_back({std::min(p, q), std::max(p, q)});
            }
        }
    edges.insert(sides);
}

} // namespace quorvel
