#include "core/vector4.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

void expect_exact(const vector4& v, double x, double y, double z, double w) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.w, w);
}

void expect_near(const xform4& a, const xform4& b, double tolerance = 1e-15) {
    for (int i = 0; i < 25; i++)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i / 5 << "," << i % 5;
}

} // namespace

TEST(vector4, unset_until_assigned) {
    vector4 v;
    EXPECT_FALSE(is_set(v));
    EXPECT_TRUE(std::isnan(v.x));
    EXPECT_FALSE(std::signbit(v.x));
    v = vector4(1, 2, 3, 4);
    EXPECT_TRUE(is_set(v));
    v = vector4(std::nan(""), 0, 0, 0);
    EXPECT_FALSE(is_set(v));
}

TEST(vector4, normalise_falls_back_to_w) {
    struct {
        vector4 in;
        vector4 out;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{1e-21, 0, 0, 0}, {0, 0, 0, 1}},
        {{std::nan(""), 0, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{1, 1, 1, 1}, {0.5, 0.5, 0.5, 0.5}},
        // The squared length overflows; the direction must survive.
        {{1e200, 0, 0, 0}, {1, 0, 0, 0}},
        {{0, -1e300, 0, 1e300}, {0, -std::sqrt(0.5), 0, std::sqrt(0.5)}},
    };
    for (const auto& c : cases) {
        vector4 v = c.in;
        vector4& result = normalise(v);
        EXPECT_EQ(&result, &v);
        EXPECT_NEAR(v.x, c.out.x, 1e-15);
        EXPECT_NEAR(v.y, c.out.y, 1e-15);
        EXPECT_NEAR(v.z, c.out.z, 1e-15);
        EXPECT_NEAR(v.w, c.out.w, 1e-15);
    }
}

TEST(vector4, cross_of_axes_and_dependent_vectors) {
    const vector4 x(1, 0, 0, 0), y(0, 1, 0, 0), z(0, 0, 1, 0), w(0, 0, 0, 1);
    expect_exact(cross(x, y, z), 0, 0, 0, -1);
    expect_exact(cross(y, z, w), 1, 0, 0, 0);
    const vector4 a(0.3, -1.7, 2.9, 0.1), b(1.1, 0.7, -0.3, 5.5);
    vector4 r = cross(a, b, b);
    expect_exact(r, 0, 0, 0, 0);
    r = cross(a, b, -b);
    EXPECT_EQ(r.x, 0.0);
    EXPECT_EQ(r.y, 0.0);
    EXPECT_EQ(r.z, 0.0);
    EXPECT_EQ(r.w, 0.0);
    const vector4 c(-2, 0.5, 0.25, 1);
    r = cross(a, b, c);
    EXPECT_NEAR(dot(r, a), 0, 1e-13);
    EXPECT_NEAR(dot(r, b), 0, 1e-13);
    EXPECT_NEAR(dot(r, c), 0, 1e-13);
}

TEST(xform4, plane_rotation_fixes_its_plane) {
    const double t = 0.6;
    xform4 r = plane_rotation(vector4(0, 0, 0, 1), vector4(0, 1, 0, 0), t);
    xform4 expected = identity();
    expected.at(0, 0) = expected.at(2, 2) = std::cos(t);
    expected.at(0, 2) = std::sin(t);
    expected.at(2, 0) = -std::sin(t);
    expect_near(r, expected);

    for (double angle : {0.0, 1.0, 3.0})
        EXPECT_EQ(plane_rotation(vector4(0, 0, 0, 0), vector4(0, 0, 0, 0), angle), identity());
    const vector4 a(0.3, -1.7, 2.9, 0.1), b(1.1, 0.7, -0.3, 5.5);
    EXPECT_EQ(plane_rotation(a, a, 1.3), identity());
    EXPECT_EQ(plane_rotation(a, -a, 1.3), identity());
    expect_near(plane_rotation(a, b, 0.7), plane_rotation(a * 2.0, b * 4.0, 0.7));
}

TEST(xform4, products_and_application) {
    const vector4 u(1, -2, 3.5, 4), v(0.25, 7, -1, 2), p(3, 1, 4, 1);
    xform4 t = translation(u);
    EXPECT_EQ(post_multiply(t, translation(v)), translation(u + v));
    expect_exact(apply(translation(v), p), 3.25, 8, 3, 3);
    xform4 twice = plane_rotation(vector4(1, 0, 0, 0), vector4(0, 1, 0, 0), 0.5);
    post_multiply(twice, twice);
    expect_near(twice, plane_rotation(vector4(1, 0, 0, 0), vector4(0, 1, 0, 0), 1.0));
}

TEST(round_half_away, halves_go_away_from_zero) {
    struct {
        double in, out;
    } cases[] = {{0.5, 1},   {-0.5, -1}, {-0.4, 0},   {2.5, 3},
                 {-2.5, -3}, {1e300, 1e300}, {0.49999999999999994, 1}, {1.4, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(round_half_away(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(round_half_away(std::nan(""))));
}

TEST(dump, writes_coordinates_or_not_set) {
    std::FILE* out = std::tmpfile();
    dump(vector4(1, 2.5, -3, 0), "p", out);
    dump(vector4(), nullptr, out);
    std::rewind(out);
    char text[128] = {};
    std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    EXPECT_STREQ(text, "p=(1.000000,2.500000,-3.000000,0.000000)\n(not set)\n");
}
