// Sections of the polytopes of -P and the cells of -p 4, from the library's
// facets through the section planes, against answers worked out by hand and
// against the same sections cut from the polytopes' own inequalities.

#include "cells/polytope.h"
#include "cells/sixteen_cell.h"
#include "cells/uniform_polytope.h"
#include "core/slice_frame.h"
#include "section/section_planes.h"
#include "support/convex_solid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The section solid of a cell as the library gives it: its section planes'
// half-spaces, cut out of a large cube.
solid3 library_section(const vertex_list& cell_verts, const facet_list& facets,
                       const vector4& centre, const xform4& m) {
    vertex_list verts = cell_verts;
    for (vector4& v : verts)
        v = apply(m, v);
    plane_list planes;
    section_planes(verts, make_facet_vertex_sets(facets), apply(m, centre), planes);
    solid3 s = cube(100);
    for (const plane& p : planes)
        clip(s, p.normal, dot(p.normal, p.point));
    return planes.empty() ? solid3{} : s;
}

// A half-space u·x <= h of 4-space.
struct half_space {
    vector4 u;
    double h;
};

// The section of the intersection of half-spaces of 4-space by the cut,
// in the cut's frame.
solid3 inequality_section(const std::vector<half_space>& cell, const xform4& m) {
    solid3 s = cube(100);
    const vector4 origin = apply(m, vector4(0, 0, 0, 0));
    for (const half_space& c : cell) {
        const vector4 u = apply(m, c.u) - origin;
        const vector4 on_plane = apply(m, c.u * (c.h / dot(c.u, c.u)));
        const vector3 normal(u.x, u.y, u.z);
        const double bound = dot(u, on_plane);
        if (length(normal) < 1e-12) {
            if (bound < 0)
                return {};
            continue;
        }
        clip(s, normal * (1 / length(normal)), bound / length(normal));
    }
    return s;
}

// The facets of a polytope from its dual's vertex directions: every one a
// supporting hyperplane that touches exactly per_facet vertices.
std::vector<half_space> dual_inequalities(const vertex_list& verts, const vertex_list& directions,
                                          std::size_t per_facet) {
    std::vector<half_space> cell;
    for (const vector4& u : directions) {
        double h = -1e300;
        for (const vector4& v : verts)
            h = std::fmax(h, dot(u, v));
        std::size_t touching = 0;
        for (const vector4& v : verts)
            touching += dot(u, v) > h - 1e-9;
        EXPECT_EQ(touching, per_facet);
        cell.push_back({u, h});
    }
    return cell;
}

// The 16 inequalities sum_j s_j (x - c)·a_j / |a_j|^2 <= 1 of the
// cross-polytope with centre c and orthogonal half-axes a_j.
std::vector<half_space> cross_polytope(const vector4& c, const std::vector<vector4>& axes) {
    std::vector<half_space> cell;
    for (int signs = 0; signs < 16; signs++) {
        vector4 u(0, 0, 0, 0);
        for (int j = 0; j < 4; j++)
            u = u + axes[j] * (((signs >> j) & 1 ? -1.0 : 1.0) / dot(axes[j], axes[j]));
        cell.push_back({u, 1 + dot(u, c)});
    }
    return cell;
}

xform4 random_cut(std::mt19937& random, double reach) {
    std::uniform_real_distribution<double> unit(-1, 1);
    const vector4 point(reach * unit(random), reach * unit(random), reach * unit(random),
                        reach * unit(random));
    const vector4 normal(unit(random), unit(random), unit(random), unit(random));
    return make_slice_transform(point, normal, false);
}

} // namespace

TEST(polytope_section, known_sections) {
    // Through the centre: the tesseract perpendicular to (1, 1, 1, 1) meets
    // its edges at the 6 points with two coordinates 1 and two -1; the
    // 16-cell by w = 0 keeps the 6 vertices ±2 along x, y, z. Both are regular
    // octahedra of edge 2√2 (12 edges, 3 diagonals of 4), volume
    // (√2 / 3)(2√2)^3 = 32/3. The 24-cell by w = 0 keeps ±2 along x, y, z and
    // meets the edges from (±1, ±1, ±1, 1) to (±1, ±1, ±1, -1) at (±1, ±1, ±1):
    // |x| + |y| <= 2 and its likes, a rhombic dodecahedron, the cube of side 2
    // with six pyramids of height 1 on it, volume 8 + 6·4/3 = 16.
    struct {
        const char* name;
        vector4 normal;
        std::size_t vertices;
        std::vector<double> distances; // all pairs, ascending
        double volume;
    } cases[] = {
        {"tesseract", {1, 1, 1, 1}, 6, {}, 32.0 / 3},
        {"16-cell", {0, 0, 0, 1}, 6, {}, 32.0 / 3},
        {"24-cell", {0, 0, 0, 1}, 14, {}, 16},
    };
    std::vector<double> octahedron(12, 2 * std::sqrt(2.0));
    octahedron.insert(octahedron.end(), 3, 4.0);
    cases[0].distances = cases[1].distances = octahedron;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const polytope_result p = builtin_polytope(c.name);
        ASSERT_EQ(p.error, "");
        const xform4 m = make_slice_transform(vector4(0, 0, 0, 0), c.normal, false);
        const solid3 s = library_section(p.value.vertices, p.value.facets,
                                         vertex_centroid(p.value.vertices), m);
        EXPECT_NEAR(volume(s), c.volume, 1e-12);
        const std::vector<vector3> points = corners(s);
        ASSERT_EQ(points.size(), c.vertices);
        if (!c.distances.empty()) {
            std::vector<double> distances;
            for (std::size_t a = 0; a < points.size(); a++)
                for (std::size_t b = a + 1; b < points.size(); b++)
                    distances.push_back(length(points[a] - points[b]));
            std::sort(distances.begin(), distances.end());
            for (std::size_t k = 0; k < distances.size(); k++)
                EXPECT_NEAR(distances[k], c.distances[k], 1e-12);
        } else {
            // 6 vertices at 2 from the centre, 8 at √3.
            int at_two = 0, at_root_three = 0;
            for (const vector3& q : points) {
                at_two += std::fabs(length(q) - 2) < 1e-12;
                at_root_three += std::fabs(length(q) - std::sqrt(3.0)) < 1e-12;
            }
            EXPECT_EQ(at_two, 6);
            EXPECT_EQ(at_root_three, 8);
        }
    }
}

TEST(polytope_section, volumes_of_tilted_cuts_of_120_and_600_cells) {
    // The facets of each face the vertices of the other mirrored in x = y:
    // the stated coordinates give both in one orientation, whose duals are
    // the mirror images.
    const vertex_list cell120 = builtin_polytope_vertices("120-cell");
    const vertex_list cell600 = builtin_polytope_vertices("600-cell");
    auto mirrored = [](vertex_list verts) {
        for (vector4& v : verts)
            std::swap(v.x, v.y);
        return verts;
    };
    struct {
        const char* name;
        std::vector<half_space> inequalities;
    } cases[] = {
        {"120-cell", dual_inequalities(cell120, mirrored(cell600), 20)},
        {"600-cell", dual_inequalities(cell600, mirrored(cell120), 4)},
    };
    std::mt19937 random(120);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const polytope_result p = builtin_polytope(c.name);
        ASSERT_EQ(p.error, "");
        const vector4 centre = vertex_centroid(p.value.vertices);
        int with_volume = 0;
        for (int trial = 0; trial < 8; trial++) {
            const xform4 m = random_cut(random, 1.5);
            const double expected = volume(inequality_section(c.inequalities, m));
            const double got = volume(library_section(p.value.vertices, p.value.facets, centre, m));
            EXPECT_NEAR(got, expected, 1e-9 * std::fmax(1, expected)) << trial;
            with_volume += expected > 1;
        }
        EXPECT_GE(with_volume, 6);
    }
}

TEST(polytope_section, volumes_of_tilted_cuts_of_the_honeycomb) {
    const int n = 3;
    facet_list facets;
    sixteen_cell_facets(facets);
    std::mt19937 random(16);
    int with_volume = 0;
    for (int trial = 0; trial < 6; trial++) {
        const xform4 m = random_cut(random, 1.0);
        double total_expected = 0, total_got = 0;
        for (std::size_t i = 0; i < sixteen_cell_count(n); i++) {
            const sixteen_cell_place cell = sixteen_cell_at(n, i);
            // The half-axes by the definition: 2 along each axis around a
            // removed corner; the kept corners of the hypercube otherwise.
            std::vector<vector4> axes;
            for (int v = 0; v < 8 && cell.kind == 1; v++) {
                const vector4 s(-1, ((v >> 2) & 1) * 2 - 1, ((v >> 1) & 1) * 2 - 1, (v & 1) * 2 - 1);
                const vector4 k = cell.centre + s;
                if (static_cast<long>(std::fabs(k.x + k.y + k.z + k.w)) / 2 % 2 == 0)
                    axes.push_back(s);
            }
            for (int axis = 0; axis < 4 && cell.kind == 2; axis++) {
                vector4 a(0, 0, 0, 0);
                a[axis] = 2;
                axes.push_back(a);
            }
            ASSERT_EQ(axes.size(), 4u);
            vertex_list verts;
            sixteen_cell_vertices(verts, cell);
            const double expected = volume(inequality_section(cross_polytope(cell.centre, axes), m));
            vertex_list moved = verts;
            for (vector4& v : moved)
                v = apply(m, v);
            const double got =
                cell_is_crossed(moved) ? volume(library_section(verts, facets, cell.centre, m)) : 0;
            ASSERT_NEAR(got, expected, 1e-9) << trial << " cell " << i;
            total_expected += expected;
            total_got += got;
            with_volume += expected > 0.1;
        }
        EXPECT_NEAR(total_got, total_expected, 1e-8);
    }
    EXPECT_GT(with_volume, 100);
}

TEST(polytope_section, volumes_of_tilted_cuts_of_uniform_polytopes) {
    // The truncated tesseract x4x3o3o has the vertices (1 + √2, 1 + √2, 1 + √2, 1)
    // permuted, with any signs: its truncated cubes lie in |x_i| = 1 + √2, its
    // tetrahedra in |x| + |y| + |z| + |w| = 4 + 3√2. The duoprism x5o x7o is
    // the pentagon of edge 2 (sides at the angles 2kπ/5, apothem 1/tan(π/5))
    // times the heptagon likewise. The rectified 600-cell o3x3o5o has an
    // icosahedron about each vertex direction of the 600-cell and an
    // octahedron about each of its cells, the directions of the 120-cell
    // mirrored in x = y.
    const double a = 1 + std::sqrt(2.0), pi = std::acos(-1.0);
    std::vector<half_space> truncated_tesseract;
    for (int axis = 0; axis < 4; axis++)
        for (double s : {1.0, -1.0}) {
            vector4 u(0, 0, 0, 0);
            u[axis] = s;
            truncated_tesseract.push_back({u, a});
        }
    for (int signs = 0; signs < 16; signs++) {
        vector4 u(0, 0, 0, 0);
        for (int axis = 0; axis < 4; axis++)
            u[axis] = (signs >> axis) & 1 ? -1 : 1;
        truncated_tesseract.push_back({u, 1 + 3 * a});
    }
    std::vector<half_space> duoprism;
    for (int k = 0; k < 5; k++)
        duoprism.push_back({{std::cos(2 * pi * k / 5), std::sin(2 * pi * k / 5), 0, 0}, 1 / std::tan(pi / 5)});
    for (int k = 0; k < 7; k++)
        duoprism.push_back({{0, 0, std::cos(2 * pi * k / 7), std::sin(2 * pi * k / 7)}, 1 / std::tan(pi / 7)});
    const std::optional<polytope_result> rectified = uniform_polytope("o3x3o5o");
    ASSERT_TRUE(rectified.has_value());
    vertex_list cell_directions = builtin_polytope_vertices("120-cell");
    for (vector4& v : cell_directions)
        std::swap(v.x, v.y);
    std::vector<half_space> rectified_600 =
        dual_inequalities(rectified->value.vertices, builtin_polytope_vertices("600-cell"), 12);
    const std::vector<half_space> octahedra = dual_inequalities(rectified->value.vertices, cell_directions, 6);
    rectified_600.insert(rectified_600.end(), octahedra.begin(), octahedra.end());
    struct {
        const char* diagram;
        std::vector<half_space> inequalities;
        double reach;
    } cases[] = {
        {"x4x3o3o", truncated_tesseract, 2},
        {"x5o x7o", duoprism, 1.2},
        {"o3x3o5o", rectified_600, 4},
    };
    std::mt19937 random(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diagram);
        const std::optional<polytope_result> p = uniform_polytope(c.diagram);
        ASSERT_TRUE(p.has_value());
        ASSERT_EQ(p->error, "");
        const vector4 centre = vertex_centroid(p->value.vertices);
        int with_volume = 0;
        for (int trial = 0; trial < 8; trial++) {
            const xform4 m = random_cut(random, c.reach);
            const double expected = volume(inequality_section(c.inequalities, m));
            const double got = volume(library_section(p->value.vertices, p->value.facets, centre, m));
            EXPECT_NEAR(got, expected, 1e-9 * std::fmax(1, expected)) << trial;
            with_volume += expected > 1;
        }
        EXPECT_GE(with_volume, 6);
    }
}
