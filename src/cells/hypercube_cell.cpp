/*
 * Builds a hypercube's corners from the bits of their index, and its facets from tables that rely
 * on that numbering.
 */
#include "hypercube_cell.h"

#include "cell_tables.h"

namespace quorvel {

namespace detail {

facet cube_facet(const int (&row)[8]) {
    facet squares;
    squares.reserve(6);
    // Row {0, 8, 2, 10, ...} with face {0, 1, 3, 2} gives the cycle 0, 8, 10, 2.
    for (const auto& face : cube_face_table)
        squares.push_back({row[face[0]], row[face[1]], row[face[2]], row[face[3]]});
    return squares;
}

} // namespace detail

using namespace detail;

void hypercube_vertices(vertex_list& verts, vector4 centre) {
    vector4 corner = centre - vector4(1.0, 1.0, 1.0, 1.0);
    for (int v = 0; v < 16; v++) {
        // The highest bit is x: v = 5 gives (0, 1, 0, 1), so centre + (-1, 1, -1, 1).
        vector4 bits((v >> 3) & 1, (v >> 2) & 1, (v >> 1) & 1, v & 1);
        verts.push_back(corner + bits * 2.0);
    }
}

void hypercube_facets(facet_list& facets) {
    for (const auto& row : tesseract_facet_table)
        facets.push_back(cube_facet(row));
}

void build_hypercube_cell(vertex_list& verts, facet_list& facets, vector4 centre) {
    hypercube_vertices(verts, centre);
    hypercube_facets(facets);
}

} // namespace quorvel
