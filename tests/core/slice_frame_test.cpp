#include "core/slice_frame.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

// Rows 0 to 3 of the linear part, row-major.
void expect_linear_part(const xform4& m, const double (&rows)[4][4]) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(m.at(r, c), rows[r][c], 1e-12) << "row " << r << " column " << c;
}

void expect_translation(const xform4& m, double x, double y, double z, double w) {
    xform4 expected = translation(vector4(x, y, z, w));
    for (int i = 0; i < 25; i++)
        EXPECT_EQ(m.m[i], expected.m[i]) << i;
}

} // namespace

TEST(slice_transform, tilted_normals) {
    const double c = std::sqrt(0.5);
    const double s = 1.0 / 6.0;
    struct {
        vector4 normal;
        double rows[4][4];
    } cases[] = {
        {{1, 0, 0, 0}, {{0, 0, 0, -1}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}}},
        {{2, 0, 0, 0}, {{0, 0, 0, -1}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}}},
        {{0, 0, 1, 1}, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, c, -c}, {0, 0, c, c}}},
        {{1, 1, 1, 1},
         {{5 * s, -s, -s, -0.5}, {-s, 5 * s, -s, -0.5}, {-s, -s, 5 * s, -0.5},
          {0.5, 0.5, 0.5, 0.5}}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.normal.x << "," << t.normal.y << "," << t.normal.z
                                        << "," << t.normal.w);
        xform4 m = make_slice_transform(vector4(0, 0, 0, 0), t.normal, false);
        expect_linear_part(m, t.rows);
        for (int r = 0; r < 4; r++)
            EXPECT_NEAR(m.at(r, 4), 0.0, 1e-15);
    }
    // The point (0, y, z, w) of the hyperplane x = 0 goes to (-w, y, z, 0).
    vector4 p = apply(make_slice_transform(vector4(0, 0, 0, 0), vector4(1, 0, 0, 0), false),
                      vector4(0, 2, 3, 5));
    EXPECT_NEAR(p.x, -5, 1e-12);
    EXPECT_NEAR(p.y, 2, 1e-12);
    EXPECT_NEAR(p.z, 3, 1e-12);
    EXPECT_NEAR(p.w, 0, 1e-12);
}

TEST(slice_transform, normals_along_w_give_a_plain_translation) {
    const vector4 point(1, 2, 3, 4);
    for (vector4 normal : {vector4(0, 0, 0, 1), vector4(0, 0, 0, -1), vector4(0, 0, 0, 0),
                           vector4(0, 0, 0, 1e-30)}) {
        expect_translation(make_slice_transform(point, normal, false), -1, -2, -3, -4);
        expect_translation(make_slice_transform(point, normal, true), 0, 0, 0, -4);
    }
}

TEST(slice_transform, carries_the_point_to_the_origin) {
    const vector4 point(0.5, -1.25, 2, 0.75);
    for (vector4 normal : {vector4(1, 2, 3, 4), vector4(-1, 0, 0, 0), vector4(0, 3, 0, -1),
                           vector4(1e200, 0, 0, 0)}) {
        vector4 origin = apply(make_slice_transform(point, normal, false), point);
        EXPECT_NEAR(origin.x, 0, 1e-14);
        EXPECT_NEAR(origin.y, 0, 1e-14);
        EXPECT_NEAR(origin.z, 0, 1e-14);
        EXPECT_NEAR(origin.w, 0, 1e-14);
        xform4 fixed = make_slice_transform(point, normal, true);
        origin = apply(fixed, vector4(0, 0, 0, point.w));
        EXPECT_NEAR(length(origin), 0, 1e-14);
        // The normal itself goes to (0, 0, 0, 1).
        vector4 n = normal;
        normalise(n);
        vector4 image = apply(fixed, n + vector4(0, 0, 0, point.w));
        EXPECT_NEAR(image.w, 1, 1e-14);
        EXPECT_NEAR(image.x * image.x + image.y * image.y + image.z * image.z, 0, 1e-14);
    }
}

// Normals whose x, y and z lie along the transform's own auxiliary direction,
// (-117, 386, 277) (any w): the hyperplane still goes onto w = 0 and the
// linear part stays a rotation.
TEST(slice_transform, normals_along_the_auxiliary_direction) {
    for (vector4 normal : {vector4(-117, 386, 277, 0), vector4(-117, 386, 277, 415),
                           vector4(117, -386, -277, -3), vector4(-117e-3, 386e-3, 277e-3, 1e-9)}) {
        SCOPED_TRACE(testing::Message() << normal.x << "," << normal.y << "," << normal.z << ","
                                        << normal.w);
        const xform4 m = make_slice_transform(vector4(0, 0, 0, 0), normal, false);
        vector4 n = normal;
        normalise(n);
        const vector4 image = apply(m, n);
        EXPECT_NEAR(image.w, 1, 1e-12);
        EXPECT_NEAR(length(image), 1, 1e-12);
        // A point of the hyperplane stays on w = 0.
        const vector4 in_plane(386, 117, 0, 0);
        EXPECT_NEAR(dot(in_plane, n), 0, 1e-12);
        EXPECT_NEAR(apply(m, in_plane).w, 0, 1e-9);
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) {
                double sum = 0;
                for (int k = 0; k < 4; k++)
                    sum += m.at(r, k) * m.at(c, k);
                EXPECT_NEAR(sum, r == c ? 1 : 0, 1e-12) << r << " " << c;
            }
    }
}

