#pragma once
// Hypercube cells of edge 2: 16 vertices and 8 cubic facets of 6 squares each.
// Vertex v = 8·bx + 4·by + 2·bz + bw is the centre plus (2bx-1, 2by-1, 2bz-1, 2bw-1).

#include "cell.h"

#include <array>

namespace quorvel {

// Per facet, its 8 vertices in a local order in which each of the three local
// bits moves along one of the facet's axes.
inline constexpr int tesseract_facet_table[8][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7},         // x = centre x - 1
    {0, 8, 2, 10, 1, 9, 3, 11},       // y = centre y - 1
    {1, 9, 3, 11, 5, 13, 7, 15},      // w = centre w + 1
    {5, 13, 7, 15, 4, 12, 6, 14},     // y = centre y + 1
    {4, 12, 6, 14, 0, 8, 2, 10},      // w = centre w - 1
    {0, 8, 1, 9, 4, 12, 5, 13},       // z = centre z - 1
    {3, 11, 2, 10, 7, 15, 6, 14},     // z = centre z + 1
    {8, 10, 9, 11, 12, 14, 13, 15},   // x = centre x + 1
};

// The squares of a cube as cycles of local positions.
inline constexpr int cube_face_table[6][4] = {
    {0, 1, 3, 2},
    {5, 1, 3, 7},
    {4, 5, 7, 6},
    {0, 4, 6, 2},
    {1, 0, 4, 5},
    {3, 2, 6, 7},
};

// The 6 squares of the cubic facet whose local vertex order is row.
facet cube_facet(const int (&row)[8]);

void build_hypercube_cell(vertex_list& verts, facet_list& facets, vector4 centre);
void hypercube_vertices(vertex_list& verts, vector4 centre);
void hypercube_facets(facet_list& facets);

} // namespace quorvel
