// The points that frame a section: the hull's vertices, however many points
// came and in whatever order, and the box's corners for points that span no
// volume.

#include "scene/frame_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

using namespace quorvel;

namespace {

std::set<std::tuple<double, double, double>> as_set(const std::vector<vector3>& points) {
    std::set<std::tuple<double, double, double>> out;
    for (const vector3& p : points)
        out.insert({p.x, p.y, p.z});
    return out;
}

} // namespace

TEST(frame_points, keep_the_hull_vertices_through_many_reductions) {
    // 30000 points inside [-1, 2]^3 around its 8 corners, which come last
    // but one: only the corners are vertices of the hull.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> inside(-0.999, 1.999);
    frame_points frame;
    for (int k = 0; k < 30000; k++)
        frame.add({inside(random), inside(random), inside(random)});
    std::set<std::tuple<double, double, double>> corners;
    for (int c = 0; c < 8; c++) {
        const vector3 p(c & 1 ? 2.0 : -1.0, c & 2 ? 2.0 : -1.0, c & 4 ? 2.0 : -1.0);
        frame.add(p);
        corners.insert({p.x, p.y, p.z});
    }
    frame.add({0.5, 0.5, 0.5});
    EXPECT_EQ(as_set(frame.finish()), corners);
}

TEST(frame_points, flat_or_few_points_give_their_box) {
    struct {
        std::vector<vector3> points;
        std::set<std::tuple<double, double, double>> want;
    } cases[] = {
        // A square of points in z = 3, the cut through a shared facet: its
        // four corners.
        {{{0, 0, 3}, {1, 0, 3}, {0, 1, 3}, {1, 1, 3}, {0.5, 0.5, 3}, {0.2, 0.7, 3}, {0.9, 0.1, 3},
          {0.3, 0.3, 3}, {0.6, 0.2, 3}, {0.4, 0.8, 3}},
         {{0, 0, 3}, {1, 0, 3}, {0, 1, 3}, {1, 1, 3}}},
        // Eight points or fewer are kept as they are.
        {{{0, 0, 0}, {1, 2, 3}}, {{0, 0, 0}, {1, 2, 3}}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        frame_points frame;
        for (const vector3& p : c.points)
            frame.add(p);
        EXPECT_EQ(as_set(frame.finish()), c.want);
    }
}
