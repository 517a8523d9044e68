#pragma once
// Edges derived from faces: the one rule by which polygons give their edges,
// shared by the geometry's edge list, the edge-face index and the cells' edge
// index.

#include "geom.h"

#include <array>
#include <map>
#include <vector>

namespace quorvel {

// An edge as two vertex indices, the smaller first.
using edge_key = std::array<int, 2>;

inline edge_key side_key(int a, int b) { return a < b ? edge_key{a, b} : edge_key{b, a}; }

// Appends the key of every side of the polygons, the closing side included
// (a polygon of one vertex has the side from it to itself).
void add_polygon_sides(const std::vector<std::vector<int>>& polygons,
                       std::vector<edge_key>& keys);

// Sorts keys by smaller, then larger index and keeps each key once.
void sort_unique(std::vector<edge_key>& keys);

// Adds every face side (smaller index first) to g's edge list, then sorts the
// whole list and removes duplicates, so that it holds each edge once.
void add_face_edges(geom_if& g);

// Edge key to the positions of the faces that have it as a side, in face
// order, once per side. With oriented, each list is two long instead: place 0
// holds the face running along the edge from the smaller index to the larger,
// place 1 the face running the other way (0 where there is none).
std::map<edge_key, std::vector<int>> edge_faces(const geom_if& g, bool oriented);

} // namespace quorvel
