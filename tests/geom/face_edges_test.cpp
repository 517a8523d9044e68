#include "geom/face_edges.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

using index_lists = std::vector<std::vector<int>>;
using edge_index = std::map<edge_key, std::vector<int>>;

geom_v two_triangles() {
    geom_v g;
    g.verts() = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    g.faces() = {{0, 1, 2}, {2, 1, 3}};
    return g;
}

} // namespace

TEST(add_face_edges, adds_each_side_once_sorted_with_the_old_edges) {
    geom_v g = two_triangles();
    g.faces().push_back({});  // no sides
    g.faces().push_back({3}); // one side, from 3 to itself
    g.edges() = {{2, 3}, {5, 9}, {1, 3}};
    add_face_edges(g);
    EXPECT_EQ(g.edges(),
              (index_lists{{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {5, 9}}));
}

TEST(edge_faces, lists_the_faces_along_each_edge) {
    const geom_v g = two_triangles();
    EXPECT_EQ(edge_faces(g, false), (edge_index{{{0, 1}, {0}},
                                                {{0, 2}, {0}},
                                                {{1, 2}, {0, 1}},
                                                {{1, 3}, {1}},
                                                {{2, 3}, {1}}}));
    // Oriented: place 0 the face running from the smaller index to the
    // larger, place 1 the face running back, 0 where there is none.
    EXPECT_EQ(edge_faces(g, true), (edge_index{{{0, 1}, {0, 0}},
                                               {{0, 2}, {0, 0}},
                                               {{1, 2}, {0, 1}},
                                               {{1, 3}, {1, 0}},
                                               {{2, 3}, {0, 1}}}));

    geom_v doubled;
    doubled.faces() = {{4, 5}, {5, 4, 6}};
    // The face (4, 5) runs along its edge both ways.
    EXPECT_EQ(edge_faces(doubled, false),
              (edge_index{{{4, 5}, {0, 0, 1}}, {{4, 6}, {1}}, {{5, 6}, {1}}}));
    EXPECT_EQ(edge_faces(doubled, true),
              (edge_index{{{4, 5}, {0, 1}}, {{4, 6}, {1, 0}}, {{5, 6}, {0, 1}}}));
}
