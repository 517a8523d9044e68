#include "face_edges.h"

#include <algorithm>

namespace quorvel {

void add_face_edges(geom_if& g) {
    std::vector<std::vector<int>>& edges = g.edges();
    for (const std::vector<int>& face : g.faces()) {
        const std::size_t n = face.size();
        for (std::size_t k = 0; k < n; k++) {
            const int a = face[k];
            const int b = face[(k + 1) % n];
            edges.push_back({std::min(a, b), std::max(a, b)});
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
}

std::map<std::pair<int, int>, std::vector<int>> edge_faces(const geom_if& g,
                                                           bool oriented) {
    std::map<std::pair<int, int>, std::vector<int>> index;
    const std::vector<std::vector<int>>& faces = g.faces();
    for (std::size_t i = 0; i < faces.size(); i++) {
        const int position = static_cast<int>(i);
        const std::vector<int>& face = faces[i];
        const std::size_t n = face.size();
        for (std::size_t k = 0; k < n; k++) {
            const int from = face[k];
            const int to = face[(k + 1) % n];
            std::vector<int>& list = index[{std::min(from, to), std::max(from, to)}];
            if (oriented) {
                list.resize(2, 0);
                list[from > to ? 1 : 0] = position;
            } else {
                list.push_back(position);
            }
        }
    }
    return index;
}

} // namespace quorvel
