/*
 * Implements the vector lengths, products and 5×5 matrices that the geometry is computed with.
 * Matrices act on column vectors, so a product applies its right factor first. plane_rotation is
 * built from the other operations here: it normalises its two directions, squares a skew matrix
 * with post_multiply and adds the terms to an identity.
 */
#include "vector4.h"

#include <cmath>

namespace quorvel {

double length(const vector4& a) {
    return std::sqrt(((a.x * a.x + a.y * a.y) + a.z * a.z) + a.w * a.w);
}

double length(const vector3& a) { return std::sqrt(dot(a, a)); }

vector4& normalise(vector4& a) {
    double len = length(a);
    if (std::isinf(len) && std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) &&
        std::isfinite(a.w)) {
        // The squared length of a finite vector overflowed: bring the largest
        // component to 1 first so that the direction survives.
        double largest = std::fmax(std::fmax(std::fabs(a.x), std::fabs(a.y)),
                                   std::fmax(std::fabs(a.z), std::fabs(a.w)));
        // For (3e200, 0, 4e200, 0) the squares overflow. Scaling gives (0.75, 0, 1, 0) of length
        // 1.25, and the result is (0.6, 0, 0.8, 0).
        a = a * (1.0 / largest);
        len = length(a);
    }
    // A NaN length fails this comparison too, so an unset vector ends in the fallback direction.
    if (len > 1e-20) {
        double q = 1.0 / len;
        a = a * q;
    } else {
        a = vector4(0.0, 0.0, 0.0, 1.0);
    }
    return a;
}

// Expands a 4×4 determinant along a, using the six 2×2 minors of b and c. The signs fix the
// orientation: the x, y and z unit vectors, in that order, give (0, 0, 0, -1).
vector4 cross(const vector4& a, const vector4& b, const vector4& c) {
    double m01 = b.x * c.y - b.y * c.x;
    double m02 = b.x * c.z - b.z * c.x;
    double m03 = b.x * c.w - b.w * c.x;
    double m12 = b.y * c.z - b.z * c.y;
    double m13 = b.y * c.w - b.w * c.y;
    double m23 = b.z * c.w - b.w * c.z;
    return {a.y * m23 - a.z * m13 + a.w * m12,
            -(a.x * m23 - a.z * m03 + a.w * m02),
            a.x * m13 - a.y * m03 + a.w * m01,
            -(a.x * m12 - a.y * m02 + a.z * m01)};
}

void dump(const vector4& a, const char* label, std::FILE* out) {
    if (label)
        std::fprintf(out, "%s=", label);
    if (!is_set(a))
        std::fprintf(out, "(not set)\n");
    else
        std::fprintf(out, "(%f,%f,%f,%f)\n", a.x, a.y, a.z, a.w);
}

xform4 identity() {
    xform4 t;
    for (int i = 0; i < 5; i++)
        t.at(i, i) = 1.0;
    return t;
}

xform4 translation(const vector4& v) {
    xform4 t = identity();
    for (int r = 0; r < 4; r++)
        t.at(r, 4) = v[r];
    return t;
}

// Uses the Rodrigues form I + sin·K + (1 - cos)·K², where K sends a and b to zero. This is a
// rotation when a and b are perpendicular, since K² is then minus the projection onto the turned
// plane. With a along z, b along w and a quarter turn, x goes to -y. The vectors are taken by
// value because normalise changes its argument.
xform4 plane_rotation(vector4 a, vector4 b, double angle) {
    normalise(a);
    normalise(b);
    double p01 = a.x * b.y - a.y * b.x;
    double p02 = a.x * b.z - a.z * b.x;
    double p03 = a.x * b.w - a.w * b.x;
    double p12 = a.y * b.z - a.z * b.y;
    double p13 = a.y * b.w - a.w * b.y;
    double p23 = a.z * b.w - a.w * b.z;

    // The skew matrix dual to the plane of a and b, embedded in 5×5.
    xform4 k;
    k.at(0, 1) = p23;
    k.at(0, 2) = -p13;
    k.at(0, 3) = p12;
    k.at(1, 2) = p03;
    k.at(1, 3) = -p02;
    k.at(2, 3) = p01;
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++)
            k.at(j, i) = -k.at(i, j);
    k.at(4, 4) = 1.0;

    double s = std::sin(angle);
    double c = std::cos(angle);
    xform4 k2 = k;
    post_multiply(k2, k);

    xform4 r = identity();
    for (int i = 0; i < 25; i++)
        r.m[i] = r.m[i] + s * k.m[i] + (1.0 - c) * k2.m[i];
    // The corner of 1 in k and k2 has made this entry 1 + s + (1 - c); an affine transform needs
    // exactly 1.
    r.at(4, 4) = 1.0;
    return r;
}

xform4& post_multiply(xform4& A, const xform4& B) {
    // The sums go to a separate matrix because A is still being read, and B may be the same
    // object.
    xform4 product;
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 5; j++) {
            double sum = 0.0;
            for (int k = 0; k < 5; k++)
                sum += A.at(i, k) * B.at(k, j);
            product.at(i, j) = sum;
        }
    A = product;
    return A;
}

double round_half_away(double x) {
    // The half is added away from zero and trunc then cuts back: -2.4 becomes -2.9 and gives -2.
    double s = x < 0 ? x - 0.5 : x + 0.5;
    return std::trunc(s);
}

} // namespace quorvel
