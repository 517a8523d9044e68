/*
 * Checks that vertices, faces and edges stay in step when a vertex is deleted, geometries are
 * joined or indices are shifted. Vertices carry their first number as x coordinate, so after an
 * operation the coordinates tell which ones survived and the index lists tell how they were
 * renumbered. Deletion also fills three maps from old to new numbers, with -1 for what was
 * removed. Joining works on both geometries, so a test builds a new argument where the old indices
 * matter.
 */
#include "geom/geom.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace quorvel;

namespace {

using index_lists = std::vector<std::vector<int>>;
using renumbering = std::map<int, int>;

// Vertex i at (i, 0, 0), so that the survivors of a deletion show themselves.
geom_v numbered(int vertex_count, index_lists faces, index_lists edges) {
    geom_v g;
    for (int i = 0; i < vertex_count; i++)
        g.verts().emplace_back(i, 0, 0);
    g.faces() = std::move(faces);
    g.edges() = std::move(edges);
    return g;
}

// Takes the interface rather than geom_v, so it needs only read access to the vertices.
std::vector<double> xs(const geom_if& g) {
    std::vector<double> result;
    for (const vector3& v : g.verts())
        result.push_back(v.x);
    return result;
}

} // namespace

TEST(geom_v, delete_vertex_drops_its_faces_and_edges_and_renumbers) {
    geom_v g = numbered(5, {{0, 1, 2}, {2, 3, 4}, {1, 3}}, {{0, 1}, {3, 4}});
    // Faces 0 1 2 and 2 3 4 use vertex 2 and go. Face 1 3 stays and becomes 1 2, because vertices
    // after the deleted one move down by one.
    g.delete_vertex(2);
    EXPECT_EQ(xs(g), (std::vector<double>{0, 1, 3, 4}));
    EXPECT_EQ(g.faces(), (index_lists{{1, 2}}));
    EXPECT_EQ(g.edges(), (index_lists{{0, 1}, {2, 3}}));
    EXPECT_EQ(g.vert_renumber, (renumbering{{0, 0}, {1, 1}, {2, -1}, {3, 2}, {4, 3}}));
    EXPECT_EQ(g.face_renumber, (renumbering{{0, -1}, {1, -1}, {2, 0}}));
    EXPECT_EQ(g.edge_renumber, (renumbering{{0, 0}, {1, 1}}));
}

TEST(geom_v, delete_vertex_keeps_index_order_within_a_face) {
    geom_v g = numbered(6, {{5, 0, 4, 1}, {3, 2}}, {});
    g.delete_vertex(2);
    // Only the values above 2 drop by one; the order 5 0 4 1 is kept as 4 0 3 1. Sorting would
    // change the polygon and the side it faces.
    EXPECT_EQ(g.faces(), (index_lists{{4, 0, 3, 1}}));
    EXPECT_EQ(g.face_renumber, (renumbering{{0, 0}, {1, -1}}));
}

TEST(geom_v, delete_vertex_outside_the_list_changes_nothing) {
    geom_v g = numbered(4, {{0, 1, 2}, {1, 2, 3}}, {{0, 3}});
    g.delete_vertex(3); // leaves maps of its own to be kept
    // Taken after a real deletion, so that the maps have contents which a refused call could
    // wrongly clear.
    const geom_v before = g;
    // Three vertices are left, so 3 is the first index past the end.
    for (int v : {-1, 3, 100}) {
        SCOPED_TRACE(v);
        g.delete_vertex(v);
        EXPECT_EQ(g.verts(), before.verts());
        EXPECT_EQ(g.faces(), before.faces());
        EXPECT_EQ(g.edges(), before.edges());
        EXPECT_EQ(g.vert_renumber, before.vert_renumber);
        EXPECT_EQ(g.face_renumber, before.face_renumber);
        EXPECT_EQ(g.edge_renumber, before.edge_renumber);
    }
}

TEST(geom_v, delete_vertex_at_the_ends_of_the_list) {
    geom_v last = numbered(3, {{0, 1}, {1, 2}}, {});
    last.delete_vertex(2);
    EXPECT_EQ(xs(last), (std::vector<double>{0, 1}));
    // Nothing lies behind the last vertex, so the others keep their numbers, but the map still
    // lists them.
    EXPECT_EQ(last.vert_renumber, (renumbering{{0, 0}, {1, 1}, {2, -1}}));
    EXPECT_EQ(last.faces(), (index_lists{{0, 1}}));

    geom_v only = numbered(1, {{0, 0, 0}, {}, {1}}, {{0, 0}, {0, 1}});
    // Vertex 0 occurs three times in one face, which must be removed once and not once per
    // occurrence.
    only.delete_vertex(0);
    EXPECT_TRUE(only.verts().empty());
    EXPECT_EQ(only.vert_renumber, (renumbering{{0, -1}}));
    // A face without indices and indices past the list are kept, lowered.
    EXPECT_EQ(only.faces(), (index_lists{{}, {0}}));
    EXPECT_EQ(only.face_renumber, (renumbering{{0, -1}, {1, 0}, {2, 1}}));
    EXPECT_TRUE(only.edges().empty());
    EXPECT_EQ(only.edge_renumber, (renumbering{{0, -1}, {1, -1}}));
}

TEST(geom_v, renumbering_maps_describe_only_the_last_deletion) {
    geom_v g = numbered(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {{0, 4}, {1, 4}, {2, 4}});
    g.delete_vertex(0); // faces (0,1) (1,2) (2,3); edges (0,3) (1,3)
    g.delete_vertex(3); // faces (0,1) (1,2); no edges
    EXPECT_EQ(g.faces(), (index_lists{{0, 1}, {1, 2}}));
    EXPECT_TRUE(g.edges().empty());
    // The keys are the four numbers valid just before the second deletion, not the five from the
    // start. To follow a vertex through both steps, a caller has to save the first map and apply
    // the two in turn.
    EXPECT_EQ(g.vert_renumber, (renumbering{{0, 0}, {1, 1}, {2, 2}, {3, -1}}));
    EXPECT_EQ(g.face_renumber, (renumbering{{0, 0}, {1, 1}, {2, -1}}));
    EXPECT_EQ(g.edge_renumber, (renumbering{{0, -1}, {1, -1}}));
}

TEST(geom_v, append_shifts_the_other_indices_in_both_geometries) {
    geom_v target = numbered(3, {{0, 1, 2}}, {});
    geom_v other = numbered(2, {{0, 1}}, {{0, 1}});
    // The target had three vertices, so the appended indices rise by 3. The argument is changed as
    // well and afterwards refers to 3 and 4 while owning only two vertices, so it should not be
    // appended again as it is.
    target.append(other);
    EXPECT_EQ(xs(target), (std::vector<double>{0, 1, 2, 0, 1}));
    EXPECT_EQ(target.faces(), (index_lists{{0, 1, 2}, {3, 4}}));
    EXPECT_EQ(target.edges(), (index_lists{{3, 4}}));
    EXPECT_EQ(other.faces(), (index_lists{{3, 4}}));
    EXPECT_EQ(other.edges(), (index_lists{{3, 4}}));
    EXPECT_EQ(xs(other), (std::vector<double>{0, 1}));
}

TEST(geom_v, append_with_an_empty_side) {
    geom_v target = numbered(2, {{0, 1}}, {{1, 0}});
    geom_v empty;
    target.append(empty);
    EXPECT_EQ(xs(target), (std::vector<double>{0, 1}));
    EXPECT_EQ(target.faces(), (index_lists{{0, 1}}));
    // The edge stays 1 0: appending does not put the lower index first.
    EXPECT_EQ(target.edges(), (index_lists{{1, 0}}));

    geom_v fresh;
    fresh.append(target);
    EXPECT_EQ(fresh.verts(), target.verts());
    EXPECT_EQ(fresh.faces(), (index_lists{{0, 1}}));
    EXPECT_EQ(fresh.edges(), (index_lists{{1, 0}}));
    EXPECT_TRUE(fresh.vert_renumber.empty());
}

TEST(geom_v, append_to_itself_doubles_the_geometry) {
    geom_v g = numbered(3, {{0, 1, 2}}, {{0, 2}});
    // Source and target are one object here. The original face must stay 0 1 2 while only its copy
    // is shifted by 3.
    g.append(g);
    EXPECT_EQ(xs(g), (std::vector<double>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(g.faces(), (index_lists{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(g.edges(), (index_lists{{0, 2}, {3, 5}}));
}

TEST(geom_v, appending_cells_in_turn_numbers_them_one_after_another) {
    geom_v collected;
    for (int cell = 0; cell < 3; cell++) {
        // A new cell is built in each round because append shifts the indices of its argument. The
        // offsets are 0, 4 and 8.
        geom_v one = numbered(4, {{0, 1, 2, 3}, {3, 2}}, {});
        collected.append(one);
    }
    ASSERT_EQ(collected.verts().size(), 12u);
    EXPECT_EQ(collected.faces(),
              (index_lists{
                  {0, 1, 2, 3}, {3, 2}, {4, 5, 6, 7}, {7, 6}, {8, 9, 10, 11}, {11, 10}}));
}

TEST(geom_v, offset_indices_shifts_faces_and_edges_not_vertices) {
    geom_v g = numbered(2, {{0, 1}, {}}, {{1, 0}});
    // The shift is not checked against the vertex list, so indices may become negative, as 0 - 3 =
    // -3 does here.
    offset_indices(g, -3);
    EXPECT_EQ(g.faces(), (index_lists{{-3, -2}, {}}));
    EXPECT_EQ(g.edges(), (index_lists{{-2, -3}}));
    EXPECT_EQ(xs(g), (std::vector<double>{0, 1}));
}

TEST(geom_v, a_copy_is_independent_and_holds_the_maps) {
    geom_v g = numbered(3, {{0, 1, 2}}, {{0, 1}});
    g.delete_vertex(1);
    geom_v copy = g;
    // The changes are made to the original after copying; if storage were shared they would appear
    // in the copy.
    g.verts().clear();
    g.faces().push_back({7});
    g.vert_renumber.clear();
    EXPECT_EQ(xs(copy), (std::vector<double>{0, 2}));
    // The only face used vertex 1 and was gone before the copy was made; the face 7 pushed later
    // must not show.
    EXPECT_TRUE(copy.faces().empty());
    EXPECT_EQ(copy.vert_renumber, (renumbering{{0, 0}, {1, -1}, {2, 1}}));
    EXPECT_EQ(copy.edge_renumber, (renumbering{{0, -1}}));

    // Read through the interface of a const geometry.
    const geom_if& read_only = copy;
    EXPECT_EQ(read_only.verts().size(), 2u);
}
