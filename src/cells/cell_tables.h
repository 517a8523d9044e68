#pragma once
// The topology tables of the built-in cells, laid out as the cells are
// numbered. The library's own: the installed headers give the builders only.

#include "cell.h"

namespace quorvel::detail {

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

// Unit directions of vertices 16 to 23 from the centre; the z pair runs + before -.
inline constexpr int cell24_axis_table[8][4] = {
    {0, 0, 0, -1},  // 16
    {0, 0, 0, 1},   // 17
    {0, -1, 0, 0},  // 18
    {0, 1, 0, 0},   // 19
    {0, 0, 1, 0},   // 20
    {0, 0, -1, 0},  // 21
    {-1, 0, 0, 0},  // 22
    {1, 0, 0, 0},   // 23
};

// Per facet: its middle square in cyclic order, then its two apexes. The
// facet lies in (p - centre)·f = 2 for the facet-centre offset f in the comment.
inline constexpr int cell24_facet_table[24][6] = {
    {0, 1, 5, 4, 21, 22},      // (-1,  0, -1,  0)
    {1, 0, 2, 3, 18, 22},      // (-1, -1,  0,  0)
    {5, 1, 3, 7, 17, 22},      // (-1,  0,  0,  1)
    {4, 5, 7, 6, 19, 22},      // (-1,  1,  0,  0)
    {0, 4, 6, 2, 16, 22},      // (-1,  0,  0, -1)
    {3, 2, 6, 7, 20, 22},      // (-1,  0,  1,  0)
    {8, 9, 13, 12, 21, 23},    // ( 1,  0, -1,  0)
    {9, 8, 10, 11, 18, 23},    // ( 1, -1,  0,  0)
    {13, 9, 11, 15, 17, 23},   // ( 1,  0,  0,  1)
    {12, 13, 15, 14, 19, 23},  // ( 1,  1,  0,  0)
    {8, 12, 14, 10, 16, 23},   // ( 1,  0,  0, -1)
    {10, 14, 15, 11, 20, 23},  // ( 1,  0,  1,  0)
    {0, 1, 9, 8, 21, 18},      // ( 0, -1, -1,  0)
    {1, 5, 13, 9, 21, 17},     // ( 0,  0, -1,  1)
    {5, 4, 12, 13, 21, 19},    // ( 0,  1, -1,  0)
    {4, 0, 8, 12, 21, 16},     // ( 0,  0, -1, -1)
    {3, 2, 10, 11, 20, 18},    // ( 0, -1,  1,  0)
    {7, 3, 11, 15, 20, 17},    // ( 0,  0,  1,  1)
    {6, 7, 15, 14, 20, 19},    // ( 0,  1,  1,  0)
    {2, 6, 14, 10, 20, 16},    // ( 0,  0,  1, -1)
    {0, 2, 10, 8, 16, 18},     // ( 0, -1,  0, -1)
    {1, 3, 11, 9, 18, 17},     // ( 0, -1,  0,  1)
    {5, 7, 15, 13, 17, 19},    // ( 0,  1,  0,  1)
    {4, 6, 14, 12, 19, 16},    // ( 0,  1,  0, -1)
};

// Per edge of the middle square: the triangle to apex 5 along the edge, then
// the triangle to apex 4 back along it.
inline constexpr int octahedron_face_table[8][3] = {
    {0, 1, 5},
    {1, 0, 4},
    {1, 2, 5},
    {2, 1, 4},
    {2, 3, 5},
    {3, 2, 4},
    {3, 0, 5},
    {0, 3, 4},
};

// The 8 triangles of the octahedral facet whose local vertex order is row.
facet octahedron_facet(const int (&row)[6]);

} // namespace quorvel::detail
