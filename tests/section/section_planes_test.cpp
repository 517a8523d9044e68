#include "cells/hypercube_cell.h"
#include "section/section_planes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

using namespace quorvel;

namespace {

struct cell {
    vertex_list verts;
    facet_list facets;
};

// A hypercube of edge 2·half around centre, with vertices moved by f.
template <typename F>
cell hypercube(vector4 centre, double half, F&& move) {
    cell c;
    hypercube_vertices(c.verts, vector4(0, 0, 0, 0));
    hypercube_facets(c.facets);
    for (vector4& v : c.verts)
        v = move(centre + v * half);
    return c;
}
cell hypercube(vector4 centre, double half) {
    return hypercube(centre, half, [](vector4 v) { return v; });
}

double distance(const plane_list& planes, int j) {
    const vector3& p = planes[j].point;
    const vector3& n = planes[j].normal;
    return n.x * p.x + n.y * p.y + n.z * p.z;
}

// The six unit planes at 0.5 of a centred hypercube, in facet order x-, y-, y+, w... skipped, z-, z+, x+.
const vector3 side_planes[6][2] = {
    {{-0.5, 0, 0}, {-1, 0, 0}}, {{0, -0.5, 0}, {0, -1, 0}}, {{0, 0.5, 0}, {0, 1, 0}},
    {{0, 0, -0.5}, {0, 0, -1}}, {{0, 0, 0.5}, {0, 0, 1}},   {{0.5, 0, 0}, {1, 0, 0}},
};

void expect_side_planes(const plane_list& planes) {
    ASSERT_EQ(planes.size(), 6u);
    for (int j = 0; j < 6; j++) {
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(planes[j].point[i], side_planes[j][0][i], 1e-15) << j;
            EXPECT_NEAR(planes[j].normal[i], side_planes[j][1][i], 1e-15) << j;
        }
        EXPECT_NEAR(distance(planes, j), 0.5, 1e-15);
    }
}

} // namespace

TEST(section_planes, centred_hypercube_gives_its_six_side_planes) {
    cell c = hypercube(vector4(0, 0, 0, 0), 0.5);
    expect_side_planes(section_planes(c.verts, c.facets, vector4(0, 0, 0, 0)));
}

TEST(section_planes, facet_lying_in_the_hyperplane_gives_no_plane) {
    cell c = hypercube(vector4(0, 0, 0, 0.5), 0.5);
    expect_side_planes(section_planes(c.verts, c.facets, vector4(0, 0, 0, 0.5)));
}

TEST(section_planes, plane_counts_by_how_the_cell_meets_w0) {
    // Rotations that put a vertex, an edge, a square or the long diagonal
    // along w, then a shift so that the cell touches or straddles w = 0.
    const double s = std::sqrt(0.5);
    auto diagonal = [](vector4 v) {
        // (1, 1, 1, 1)/2 goes to w; an orthonormal basis with it as last row.
        return vector4((v.x - v.y) * std::sqrt(0.5), (v.x + v.y - 2 * v.z) / std::sqrt(6.0),
                       (v.x + v.y + v.z - 3 * v.w) / std::sqrt(12.0),
                       (v.x + v.y + v.z + v.w) * 0.5);
    };
    cell octahedral = hypercube(vector4(0, 0, 0, 0), 1, diagonal);
    EXPECT_EQ(section_planes(octahedral.verts, octahedral.facets, vector4(0, 0, 0, 0)).size(), 8u);

    auto at_vertex = [&](vector4 v) { return diagonal(v) + vector4(0, 0, 0, 2); };
    cell vertex = hypercube(vector4(0, 0, 0, 0), 1, at_vertex);
    EXPECT_EQ(section_planes(vertex.verts, vertex.facets, vector4(0, 0, 0, 2)).size(), 4u);

    auto at_edge = [&](vector4 v) {
        // Edge along x: turn the y-z-w diagonal onto w.
        vector4 r(v.x, (v.y - v.z) * s, (v.y + v.z - 2 * v.w) / std::sqrt(6.0),
                  (v.y + v.z + v.w) / std::sqrt(3.0));
        return r + vector4(0, 0, 0, std::sqrt(3.0));
    };
    cell edge = hypercube(vector4(0, 0, 0, 0), 1, at_edge);
    EXPECT_EQ(section_planes(edge.verts, edge.facets, vector4(0, 0, 0, std::sqrt(3.0))).size(), 5u);

    auto at_square = [&](vector4 v) {
        vector4 r(v.x, v.y, (v.z - v.w) * s, (v.z + v.w) * s);
        return r + vector4(0, 0, 0, std::sqrt(2.0));
    };
    cell square = hypercube(vector4(0, 0, 0, 0), 1, at_square);
    EXPECT_EQ(section_planes(square.verts, square.facets, vector4(0, 0, 0, std::sqrt(2.0))).size(), 6u);
}

TEST(section_planes, nearly_touching_cells) {
    // Edge 1, nearest vertices at w = 1e-7: every product stays above 1e-12.
    cell near = hypercube(vector4(0, 0, 0, 0.5 + 1e-7), 0.5);
    EXPECT_TRUE(section_planes(near.verts, near.facets, vector4(0, 0, 0, 0.5)).empty());

    // One facet slightly tilted between w = 1e-7 and 2e-7, the rest near 1.
    cell tilted = hypercube(vector4(0, 0, 0, 0), 0.5, [](vector4 v) {
        if (v.w < 0)
            v.w = 1e-7 + (v.x + 0.5) * 1e-7;
        else
            v.w = 1.0;
        return v;
    });
    plane_list planes = section_planes(tilted.verts, tilted.facets, vector4(0, 0, 0, 0.5));
    EXPECT_EQ(planes.size(), 1u);
}

TEST(facet_plane, degenerate_facets_are_told_and_add_nothing) {
    vertex_list verts = {{0, 0, -1, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, -1, 0}};
    plane_list planes;
    EXPECT_FALSE(facet_plane(planes, verts, {{0, 1, 2}}, vector4(0, 0, 0, 0)));
    EXPECT_TRUE(planes.empty());

    // Three collinear first vertices: the normal comes from a later quadruple.
    vertex_list line = {{0, 0, 0, -1}, {1, 0, 0, -1}, {2, 0, 0, -1}, {0, 1, 0, -1},
                        {0, 0, 0, 1},  {0, 0, 1, 1}};
    EXPECT_TRUE(facet_plane(planes, line, {{0, 1, 2, 3, 4}}, vector4(0, 0, -1, 0)));
    ASSERT_EQ(planes.size(), 1u);
    // Vertices 0, 1, 3, 4 span the hyperplane z = 0; the centre lies below.
    EXPECT_EQ(planes[0].normal, vector3(0, 0, 1));
    EXPECT_EQ(planes[0].point, vector3(0, 0, 0));
}

TEST(section_planes, facets_after_a_degenerate_one_still_count) {
    cell c = hypercube(vector4(0, 0, 0, 0), 0.5);
    facet_list facets = c.facets;
    facets.insert(facets.begin(), facet{{0, 1, 2}});
    std::size_t without_normal = 0;
    plane_list planes = section_planes(c.verts, facets, vector4(0, 0, 0, 0), &without_normal);
    EXPECT_EQ(without_normal, 1u);
    expect_side_planes(planes);
}

TEST(section_planes, independent_of_polygon_order_and_normals_are_unit) {
    cell c = hypercube(vector4(0.1, -0.2, 0.3, 0.25), 1, [](vector4 v) {
        return vector4(0.8 * v.x + 0.6 * v.w, v.y, v.z, -0.6 * v.x + 0.8 * v.w);
    });
    vector4 centre(0.8 * 0.1 + 0.6 * 0.25, -0.2, 0.3, -0.6 * 0.1 + 0.8 * 0.25);
    plane_list planes = section_planes(c.verts, c.facets, centre);
    facet_list reversed = c.facets;
    for (facet& f : reversed) {
        std::reverse(f.begin(), f.end());
        for (polygon& p : f)
            std::reverse(p.begin(), p.end());
    }
    EXPECT_EQ(section_planes(c.verts, reversed, centre), planes);
    ASSERT_FALSE(planes.empty());
    for (std::size_t j = 0; j < planes.size(); j++) {
        const vector3& n = planes[j].normal;
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-15);
    }
}

TEST(section_planes, centre_on_w0_lies_inside_every_plane) {
    cell c = hypercube(vector4(0.3, 0.1, -0.4, 0), 1, [](vector4 v) {
        return vector4(0.6 * v.x - 0.8 * v.z, v.y, 0.8 * v.x + 0.6 * v.z, v.w + 0.2 * v.x);
    });
    vector4 centre(0.6 * 0.3 - 0.8 * -0.4, 0.1, 0.8 * 0.3 + 0.6 * -0.4, 0.2 * 0.3);
    centre.w = 0.06;
    // Move the whole cell so that its centre lies on w = 0.
    for (vector4& v : c.verts)
        v.w -= 0.06;
    centre.w = 0;
    plane_list planes = section_planes(c.verts, c.facets, centre);
    ASSERT_FALSE(planes.empty());
    for (std::size_t j = 0; j < planes.size(); j++) {
        const vector3& n = planes[j].normal;
        EXPECT_LT(n.x * centre.x + n.y * centre.y + n.z * centre.z, distance(planes, int(j)));
    }
}
