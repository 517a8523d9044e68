#include "geom/col_geom.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace quorvel;

namespace {

const col_val red(1, 0, 0);
const col_val green(0, 1, 0);
const col_val blue(0, 0, 1);
const col_val no_colour(0, -1, 0);

void expect_col(const col_val& got, const col_val& want, double tolerance = 0) {
    EXPECT_NEAR(got.c0, want.c0, tolerance);
    EXPECT_NEAR(got.c1, want.c1, tolerance);
    EXPECT_NEAR(got.c2, want.c2, tolerance);
}

} // namespace

TEST(col_val, kinds_of_value) {
    EXPECT_EQ(col_val(), col_val(-1, 0, 0));
    EXPECT_FALSE(col_val().is_rgb());
    EXPECT_FALSE(col_val().is_index());
    EXPECT_TRUE(col_val(0, 0, 0).is_rgb());
    EXPECT_TRUE(col_val(1, 1, 1).is_rgb());
    EXPECT_FALSE(col_val(1.2, 0, 0).is_rgb());
    EXPECT_EQ(col_val(-7.9, -1, 0).index(), 7);
    EXPECT_EQ(col_val(3, -1, 0).index(), -3);
    EXPECT_EQ(col_val(-1e300, -1, 0).index(), INT_MAX);
    EXPECT_EQ(index_col(5), col_val(-5, -1, 0));
}

TEST(col_geom, set_col_stores_colours_and_indices_and_removes_index_zero) {
    struct {
        col_val value;
        bool stored; // else: the entry of 2 is removed or left as it was
        bool removes;
    } cases[] = {
        {{0.5, 1, 0}, true, false},  {{-7, -1, 0}, true, false},
        {{4, -1, 0}, true, false},   {{0, -1, 0}, false, true},
        {{0.3, -1, 0}, false, true}, // the index truncates to 0
        {{1.2, 0, 0}, false, false}, {{-1, 0, 0}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.value.c0 << " " << c.value.c1 << " " << c.value.c2);
        col_map cols{{2, blue}};
        set_col(cols, 2, c.value);
        if (c.stored)
            EXPECT_EQ(cols, (col_map{{2, c.value}}));
        else if (c.removes)
            EXPECT_TRUE(cols.empty());
        else
            EXPECT_EQ(cols, (col_map{{2, blue}}));
    }
    col_map cols;
    set_col(cols, 4, red);
    EXPECT_EQ(get_col(cols, 4), red);
    EXPECT_EQ(get_col(cols, 3), no_colour);
}

TEST(col_geom, map_operations) {
    col_map cols{{0, red}, {2, green}, {5, blue}};
    renumber_cols(cols, {{0, -1}, {1, 0}, {2, 1}, {4, 7}});
    // 1 and 4 had no colour: they get the default value; 5 is not listed.
    EXPECT_EQ(cols, (col_map{{0, col_val()}, {1, green}, {7, col_val()}}));

    col_map shifted{{0, red}, {3, blue}};
    offset_cols(shifted, 4);
    EXPECT_EQ(shifted, (col_map{{4, red}, {7, blue}}));

    col_map target{{1, red}, {2, green}};
    merge_cols(target, {{2, blue}, {3, blue}});
    EXPECT_EQ(target, (col_map{{1, red}, {2, green}, {3, blue}}));

    col_geom all;
    all.vert_cols = {{0, red}};
    all.edge_cols = {{1, green}};
    all.face_cols = {{2, blue}};
    offset_cols(all, 1, 2, 3);
    EXPECT_EQ(all.vert_cols, (col_map{{1, red}}));
    EXPECT_EQ(all.edge_cols, (col_map{{3, green}}));
    EXPECT_EQ(all.face_cols, (col_map{{5, blue}}));
    renumber_cols(all, {{1, 0}}, {{3, -1}}, {{5, 5}});
    EXPECT_EQ(all.vert_cols, (col_map{{0, red}}));
    EXPECT_TRUE(all.edge_cols.empty());
    EXPECT_EQ(all.face_cols, (col_map{{5, blue}}));
    col_geom more;
    more.vert_cols = {{0, green}, {1, green}};
    more.face_cols = {{0, red}};
    merge_cols(all, more);
    EXPECT_EQ(all.vert_cols, (col_map{{0, red}, {1, green}}));
    EXPECT_TRUE(all.edge_cols.empty());
    EXPECT_EQ(all.face_cols, (col_map{{0, red}, {5, blue}}));
}

TEST(col_geom_v, delete_vertex_moves_colours_with_their_elements) {
    col_geom_v g;
    for (int i = 0; i < 4; i++)
        g.verts().emplace_back(i, 0, 0);
    g.faces() = {{0, 1}, {2, 3}, {0, 2}};
    g.edges() = {{1, 2}, {0, 3}};
    g.vert_cols = {{1, red}, {3, blue}};
    g.face_cols = {{0, red}, {2, green}};
    g.edge_cols = {{1, index_col(4)}};

    g.delete_vertex(1);
    EXPECT_EQ(g.vert_cols, (col_map{{0, col_val()}, {1, col_val()}, {2, blue}}));
    EXPECT_EQ(g.face_cols, (col_map{{0, col_val()}, {1, green}})); // face (0,1) gone
    EXPECT_EQ(g.edge_cols, (col_map{{0, index_col(4)}}));          // edge (1,2) gone

    const col_geom_v before = g;
    for (int v : {-1, 3}) {
        g.delete_vertex(v);
        EXPECT_EQ(g.verts(), before.verts());
        EXPECT_EQ(g.vert_cols, before.vert_cols);
        EXPECT_EQ(g.face_cols, before.face_cols);
        EXPECT_EQ(g.edge_cols, before.edge_cols);
    }
}

TEST(col_geom_v, coloured_append_shifts_colours_to_the_new_positions) {
    col_geom_v target;
    for (int i = 0; i < 3; i++)
        target.verts().emplace_back(i, 0, 0);
    target.faces() = {{0, 1, 2}};
    target.face_cols = {{0, red}};

    col_geom_v other;
    other.verts() = {{5, 0, 0}, {6, 0, 0}};
    other.faces() = {{0, 1}};
    other.edges() = {{0, 1}};
    other.vert_cols = {{0, index_col(5)}, {1, green}};
    other.face_cols = {{0, blue}};
    other.edge_cols = {{0, green}};

    target.append(other);
    EXPECT_EQ(target.vert_cols, (col_map{{3, index_col(5)}, {4, green}}));
    EXPECT_EQ(target.face_cols, (col_map{{0, red}, {1, blue}}));
    EXPECT_EQ(target.edge_cols, (col_map{{0, green}}));
    EXPECT_EQ(target.faces(), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4}}));
    EXPECT_EQ(other.vert_cols, (col_map{{3, index_col(5)}, {4, green}}));
    EXPECT_EQ(other.faces(), (std::vector<std::vector<int>>{{3, 4}}));
}

TEST(col_geom_v, append_through_the_interface_leaves_colours_alone) {
    col_geom_v target;
    target.verts() = {{0, 0, 0}};
    col_geom_v other;
    other.verts() = {{1, 0, 0}};
    other.vert_cols = {{0, red}};
    geom_if& as_geometry = other;
    target.append(as_geometry);
    EXPECT_EQ(target.verts().size(), 2u);
    EXPECT_TRUE(target.vert_cols.empty());
    EXPECT_EQ(other.vert_cols, (col_map{{0, red}}));
}

TEST(col_geom_v, coloured_append_to_itself_doubles_geometry_and_colours) {
    col_geom_v g;
    g.verts() = {{0, 0, 0}, {1, 0, 0}};
    g.faces() = {{0, 1}};
    g.vert_cols = {{1, red}};
    g.face_cols = {{0, blue}};
    g.append(g);
    EXPECT_EQ(g.verts().size(), 4u);
    EXPECT_EQ(g.faces(), (std::vector<std::vector<int>>{{0, 1}, {2, 3}}));
    EXPECT_EQ(g.vert_cols, (col_map{{1, red}, {3, red}}));
    EXPECT_EQ(g.face_cols, (col_map{{0, blue}, {1, blue}}));
}

TEST(col_geom_v, a_copy_holds_the_colours) {
    col_geom_v g;
    g.verts() = {{0, 0, 0}};
    g.vert_cols = {{0, red}};
    col_geom_v copy = g;
    g.vert_cols.clear();
    EXPECT_EQ(copy.vert_cols, (col_map{{0, red}}));
}

TEST(colour_conversion, hsv_to_rgb) {
    struct {
        double h, s, v;
        col_val rgb;
    } cases[] = {
        {0, 1, 1, red},
        {120, 1, 1, green},
        {240, 1, 1, blue},
        {60, 1, 1, {1, 1, 0}},
        {180, 1, 1, {0, 1, 1}},
        {300, 1, 1, {1, 0, 1}},
        {30, 1, 1, {1, 0.5, 0}},
        {210, 0.5, 0.8, {0.4, 0.6, 0.8}},
        {77, 0, 0.3, {0.3, 0.3, 0.3}},
        // Hues outside [0, 360) name the colour of their remainder.
        {360, 1, 1, red},
        {420, 1, 1, {1, 1, 0}},
        {-60, 1, 1, {1, 0, 1}},
        {-300, 1, 1, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        expect_col(hsv_to_rgb(c.h, c.s, c.v), c.rgb, 1e-15);
    }
}

TEST(colour_conversion, rgb_to_hsv) {
    struct {
        double r, g, b;
        col_val hsv;
    } cases[] = {
        {0, 1, 1, {180, 1, 1}},
        {1, 0, 1, {300, 1, 1}},
        {0.25, 0.5, 0.5, {180, 0.5, 0.5}},
        {0, 0, 0, {-1, 0, 0}},
        {0.7, 0.7, 0.7, {-1, 0, 0.7}},
        {1, 0, 0, {0, 1, 1}},
        {1, 0, 0.5, {330, 1, 1}},
        {0.4, 0.6, 0.8, {210, 0.5, 0.8}},
        {1, 0, 1e-18, {0, 1, 1}}, // a hue just below 0 rounds to 0, not to 360
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        expect_col(rgb_to_hsv(c.r, c.g, c.b), c.hsv, 1e-13);
    }
}

TEST(colour_conversion, random_index_col_draws_a_hue_from_seed_plus_index) {
    // The generator seeded with 1 draws 16838 first, a hue of 184.99 degrees:
    // sector 3, so (p, q, v) with f = hue / 60 - 3.
    col_val c = index_col(1);
    random_index_col(c, 1, 1, 0);
    const double f = 16838 * 360.0 / 32767 / 60 - 3;
    expect_col(c, {0, 1 - f, 1}, 1e-15);

    col_val a = index_col(3);
    col_val b = index_col(2);
    random_index_col(a, 0.5, 0.75, 4);
    random_index_col(b, 0.5, 0.75, 5);
    EXPECT_EQ(a, b);
    const col_val hsv = rgb_to_hsv(a.c0, a.c1, a.c2);
    EXPECT_NEAR(hsv.c1, 0.5, 1e-15);
    EXPECT_NEAR(hsv.c2, 0.75, 1e-15);

    for (col_val unchanged : {index_col(0), red, col_val(), col_val(1.5, 2, 0)}) {
        col_val kept = unchanged;
        random_index_col(kept, 1, 1, 0);
        EXPECT_EQ(kept, unchanged);
    }
}

TEST(colour_conversion, resolve_index_cols_through_a_palette_or_the_generator) {
    const col_map palette{{1, red}, {2, green}};
    col_map cols{{0, index_col(2)}, {1, index_col(5)}, {2, blue},
                 {3, col_val()},    {4, index_col(0)}, {5, index_col(-1)}};
    resolve_index_cols(cols, &palette, -1, 1, 1);
    // 5 mod 2 = 1 and index 0 take the list's elements 1 and 0; -1 as
    // unsigned is odd.
    const col_map resolved{{0, green},     {1, green}, {2, blue},
                           {3, col_val()}, {4, red},   {5, green}};
    EXPECT_EQ(cols, resolved);

    col_map generated{{0, index_col(1)}, {1, index_col(9)}, {2, index_col(0)}, {3, blue}};
    col_map with_palette = generated;
    resolve_index_cols(generated, nullptr, 7, 0.5, 0.8);
    for (int key : {0, 1}) {
        const col_val c = generated[key];
        ASSERT_TRUE(c.is_rgb());
        const col_val hsv = rgb_to_hsv(c.c0, c.c1, c.c2);
        EXPECT_NEAR(hsv.c1, 0.5, 1e-15);
        EXPECT_NEAR(hsv.c2, 0.8, 1e-15);
    }
    EXPECT_EQ(generated[2], index_col(0));
    EXPECT_EQ(generated[3], blue);
    // A palette entry wins, other indices are generated with the seed.
    resolve_index_cols(with_palette, &palette, 7, 0.5, 0.8);
    EXPECT_EQ(with_palette[0], red);
    EXPECT_EQ(with_palette[1], generated[1]);

    const col_map indices{{0, index_col(3)}, {1, index_col(1)}};
    col_map untouched = indices;
    resolve_index_cols(untouched, nullptr, -1, 1, 1);
    EXPECT_EQ(untouched, indices);
    const col_map empty_palette;
    resolve_index_cols(untouched, &empty_palette, -1, 1, 1);
    EXPECT_EQ(untouched, indices);
}
