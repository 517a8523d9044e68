/*
 * Derives edges from the sides of faces. Each polygon is walked as a closed loop, and side_key
 * turns a pair of neighbouring vertices into the key under which sides are collected, merged or
 * mapped to their faces.
 */
#include "face_edges.h"

#include <algorithm>

namespace quorvel {

void add_polygon_sides(const std::vector<std::vector<int>>& polygons,
                       std::vector<edge_key>& keys) {
    for (const std::vector<int>& polygon : polygons) {
        const std::size_t n = polygon.size();
        // The modulo closes the loop: 4, 7, 9 gives the sides 4-7, 7-9 and 9-4. An empty polygon
        // adds nothing.
        for (std::size_t k = 0; k < n; k++)
            keys.push_back(side_key(polygon[k], polygon[(k + 1) % n]));
    }
}

void sort_unique(std::vector<edge_key>& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

void add_face_edges(geom_if& g) {
    std::vector<edge_key> sides;
    add_polygon_sides(g.faces(), sides);
    // The old entries take part in the sort as they are, whatever their length.
    std::vector<std::vector<int>>& edges = g.edges();
    for (const edge_key& side : sides)
        edges.push_back({side[0], side[1]});
    // Sorting brings equal entries together for unique, but it also changes edge positions, so
    // anything keyed by them must be rebuilt. Entries compare as whole lists: {5, 2} and {2, 5}
    // both stay.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
}

std::map<edge_key, std::vector<int>> edge_faces(const geom_if& g, bool oriented) {
    std::map<edge_key, std::vector<int>> index;
    const std::vector<std::vector<int>>& faces = g.faces();
    for (std::size_t i = 0; i < faces.size(); i++) {
        const int position = static_cast<int>(i);
        const std::vector<int>& face = faces[i];
        const std::size_t n = face.size();
        for (std::size_t k = 0; k < n; k++) {
            const int from = face[k];
            const int to = face[(k + 1) % n];
            std::vector<int>& list = index[side_key(from, to)];
            if (oriented) {
                // Slot 0 is for a side walked from lower to higher vertex, slot 1 for the reverse.
                // Face 3 with vertices 2, 5, 8 fills slot 0 for 2-5 and 5-8, and slot 1 for 8-2. A
                // later face in the same direction replaces the earlier one.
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
