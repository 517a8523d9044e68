// The box of a section solid: tight where the planes print exactly, not
// grown for a section without volume, absent where nothing bounds the solid. That it
// holds the rounded solid on tilted cuts is checked on whole scenes
// (tests/app/bounded_scene_test.cpp).

#include "cells/hypercube_cell.h"
#include "core/slice_frame.h"
#include "scene/solid_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace quorvel;

namespace {

struct cut {
    section_polyhedron section;
    plane_list planes;
};

cut hypercube_cut(const vector4& point, const vector4& normal) {
    facet_list facets;
    hypercube_facets(facets);
    const cell_topology topology(std::move(facets), 16);
    const xform4 m = make_slice_transform(point, normal, false);
    vertex_list verts;
    hypercube_vertices(verts, vector4(0, 0, 0, 0));
    for (vector4& v : verts)
        v = apply(m, v);
    cut c;
    cell_section(verts, topology, c.section);
    section_planes(verts, topology.vertex_sets, apply(m, vector4(0, 0, 0, 0)), c.planes);
    return c;
}

} // namespace

TEST(solid_bounds, boxes_of_sections) {
    // Along w the planes are x = ±1 and so on, written exactly: the box is
    // the cube, grown by no more than the arithmetic's slack.
    cut cube = hypercube_cut({0, 0, 0, 0}, {0, 0, 0, 1});
    solid_box box = section_solid_box(cube.section, cube.planes);
    ASSERT_TRUE(box.bounded);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(box.min[i], -1, 1e-11);
        EXPECT_NEAR(box.max[i], 1, 1e-11);
        EXPECT_LE(box.min[i], -1);
        EXPECT_GE(box.max[i], 1);
    }

    // Touching at the square x = y = 1: the box of the square, not grown.
    cut face = hypercube_cut({1, 1, 0, 0}, {1, 1, 0, 0});
    ASSERT_FALSE(face.section.has_volume);
    box = section_solid_box(face.section, face.planes);
    ASSERT_TRUE(box.bounded);
    ASSERT_EQ(face.section.vertices.size(), 4u);
    for (int i = 0; i < 3; i++) {
        double low = 1e300, high = -1e300;
        for (const vector3& v : face.section.vertices) {
            low = std::min(low, v[i]);
            high = std::max(high, v[i]);
        }
        EXPECT_EQ(box.min[i], low);
        EXPECT_EQ(box.max[i], high);
    }

    // No section, no box.
    cut missed = hypercube_cut({0, 0, 0, 3}, {0, 0, 0, 1});
    EXPECT_FALSE(section_solid_box(missed.section, missed.planes).bounded);
}
