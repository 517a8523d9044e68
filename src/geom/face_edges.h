#pragma once
// Edges derived from faces: the edge list of all face sides, and the index
// from each edge to the faces along it.

#include "geom.h"

#include <map>
#include <utility>
#include <vector>

namespace quorvel {

// Adds every face side (smaller index first) to g's edge list, then sorts the
// whole list and removes duplicates, so that it holds each edge once.
void add_face_edges(geom_if& g);

// Edge key (smaller index, larger index) to the positions of the faces that
// have it as a side, in face order, once per side. With oriented, each list is
// two long instead: place 0 holds the face running along the edge from the
// smaller index to the larger, place 1 the face running the other way (0
// where there is none).
std::map<std::pair<int, int>, std::vector<int>> edge_faces(const geom_if& g,
                                                           bool oriented);

} // namespace quorvel
