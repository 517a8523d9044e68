#pragma once
// The bounding planes of a convex cell's section by the hyperplane w = 0.

#include "../cells/cell.h"

#include <cstddef>
#include <vector>

namespace quorvel {

// The one rule by which the section decides what meets w = 0: two vertices
// whose w coordinates are a and b lie on different sides, or one lies on it
// or very near it, when a·b < 1e-12. A cell is crossed when some vertex and
// its first vertex meet the rule; a facet is cut when some vertex and the
// facet's vertex of largest |w| do.
inline bool meets_hyperplane(double a, double b) { return a * b < 1e-12; }

// Whether the hyperplane w = 0 crosses the cell with these vertices.
bool cell_is_crossed(const vertex_list& verts);

// The offset d of the plane n·x = d through point p, summed in the order the
// scene writes it.
inline double plane_offset(const vector3& p, const vector3& n) {
    return n.x * p.x + n.y * p.y + n.z * p.z;
}

// A bounding plane of a section: a point on it and its outward unit normal.
// The solid lies on the side normal·x <= offset().
struct plane {
    vector3 point;
    vector3 normal;

    double offset() const { return plane_offset(point, normal); }
    friend bool operator==(const plane&, const plane&) = default;
};

// The planes of one section, in the order of the facets that gave them.
using plane_list = std::vector<plane>;

// The planes of the facets that meet w = 0, in facet order, at most one per
// facet. centre must lie strictly inside the cell; it orients the normals.
// A cut facet none of whose vertex quadruples spans a hyperplane gives no
// plane; their number goes to facets_without_normal (may be null).
plane_list section_planes(const vertex_list& verts, const facet_list& facets,
                          const vector4& centre,
                          std::size_t* facets_without_normal = nullptr);

// Appends the trace plane of one cut facet, if it has one (a facet parallel
// to w = 0 has none). False for a facet without a usable normal.
bool facet_plane(plane_list& planes, const vertex_list& verts, const facet& f,
                 const vector4& centre);

// A facet reduced to what the section needs: its distinct vertex indices in
// ascending order. The same for every cell of a pack type.
using facet_vertex_sets = std::vector<std::vector<int>>;
facet_vertex_sets make_facet_vertex_sets(const facet_list& facets);

// section_planes on precomputed vertex sets, appending to planes; returns the
// number of cut facets without a usable normal.
std::size_t section_planes(const vertex_list& verts, const facet_vertex_sets& facets,
                    const vector4& centre, plane_list& planes);

} // namespace quorvel
