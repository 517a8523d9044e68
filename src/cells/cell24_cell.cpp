/*
 * Builds a 24-cell from the hypercube's 16 corners and then 8 axis points, an order that the facet
 * tables index into.
 */
#include "cell24_cell.h"

#include "cell_tables.h"
#include "hypercube_cell.h"

namespace quorvel {

namespace detail {

facet octahedron_facet(const int (&row)[6]) {
    facet triangles;
    triangles.reserve(8);
    // Local positions become cell vertices through row: {0, 1, 5} in row {0, 1, 5, 4, 21, 22}
    // gives {0, 1, 22}.
    for (const auto& face : octahedron_face_table)
        triangles.push_back({row[face[0]], row[face[1]], row[face[2]]});
    return triangles;
}

} // namespace detail

using namespace detail;

void cell24_vertices(vertex_list& verts, vector4 centre) {
    // The first 16 vertices are those of the hypercube around the same centre.
    hypercube_vertices(verts, centre);
    for (const auto& axis : cell24_axis_table) {
        vector4 d(axis[0], axis[1], axis[2], axis[3]);
        // Doubling the unit direction matches the corners' distance, sqrt(1 + 1 + 1 + 1) = 2.
        verts.push_back(centre + d * 2.0);
    }
}

void cell24_facets(facet_list& facets) {
    for (const auto& row : cell24_facet_table)
        facets.push_back(octahedron_facet(row));
}

void build_24cell_cell(vertex_list& verts, facet_list& facets, vector4 centre) {
    cell24_vertices(verts, centre);
    cell24_facets(facets);
}

} // namespace quorvel
