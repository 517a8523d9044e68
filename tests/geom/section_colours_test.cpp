// Cells that touch get different palette entries: checked on whole packings
// by gathering, for every vertex of 4-space, the cells that have it.

#include "cells/centre_lists.h"
#include "geom/section_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

using namespace quorvel;

TEST(section_colours, cells_sharing_a_vertex_differ) {
    for (int pack_type : {1, 2}) {
        for (int width : {1, 2, 3, 5, 12}) {
            SCOPED_TRACE(testing::Message() << "pack " << pack_type << " width " << width);
            const packing& pack = packing_for(pack_type);
            // Vertices are on the half-integer grid: twice them is exact.
            std::map<std::array<long long, 4>, std::set<std::size_t>> colours_at;
            std::map<std::array<long long, 4>, int> cells_at;
            vertex_list verts;
            for (const vector4& centre : pack.centres(width)) {
                const std::size_t colour = section_colour_index(centre, pack_type, width);
                ASSERT_LT(colour, section_palette.size());
                verts.clear();
                pack.vertices(verts, centre);
                for (const vector4& v : verts) {
                    const std::array<long long, 4> key{std::llround(2 * v.x), std::llround(2 * v.y),
                                                       std::llround(2 * v.z), std::llround(2 * v.w)};
                    colours_at[key].insert(colour);
                    cells_at[key]++;
                }
            }
            for (const auto& [key, cells] : cells_at)
                ASSERT_EQ(colours_at[key].size(), static_cast<std::size_t>(cells));
            if (width >= 3) {
                // An inner vertex has all the cells a vertex of the tiling has.
                int most = 0;
                for (const auto& [key, cells] : cells_at)
                    most = std::max(most, cells);
                EXPECT_EQ(most, pack_type == 1 ? 16 : 8);
            }
        }
    }
}

TEST(section_colours, the_two_test_cells_differ) {
    EXPECT_NE(section_colour_index({0, 0, 0, 0}, 3, 2), section_colour_index({0, 0, 0, 1}, 3, 2));
}
