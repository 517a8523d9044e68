#pragma once
// Points and directions of 4-space and 3-space, and the operations on them
// that carry the program's own arithmetic.

#include <cstdio>
#include <limits>

namespace quorvel {

// A point or direction of 4-space. Default-constructed it is unset: x holds a
// quiet NaN until the vector is assigned.
struct vector4 {
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    constexpr vector4() = default;
    constexpr vector4(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}

    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

// A point or direction of the three-dimensional scene.
struct vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr vector3() = default;
    constexpr vector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    friend bool operator==(const vector3&, const vector3&) = default;
};

inline vector4 operator+(const vector4& a, const vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline vector4 operator-(const vector4& a, const vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline vector4 operator*(const vector4& a, double s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline vector4 operator*(double s, const vector4& a) { return a * s; }
inline vector4 operator-(const vector4& a) { return a * -1.0; }

inline vector3 operator+(const vector3& a, const vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline vector3 operator-(const vector3& a, const vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline vector3 operator*(const vector3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// (a0·b0 + a1·b1) + a2·b2
inline double dot(const vector3& a, const vector3& b) {
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}
inline vector3 cross(const vector3& a, const vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// sqrt(dot(a, a))
double length(const vector3& a);

// ((a0·b0 + a1·b1) + a2·b2) + a3·b3
inline double dot(const vector4& a, const vector4& b) {
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

double length(const vector4& a);

// Scales a to unit length in place and returns it. A vector of length 1e-20
// or less, or not a number, becomes (0, 0, 0, 1).
vector4& normalise(vector4& a);

// The vector orthogonal to a, b and c whose length is the volume of the
// parallelepiped they span; exactly zero when c is b or -b.
vector4 cross(const vector4& a, const vector4& b, const vector4& c);

inline bool is_set(const vector4& a) { return a.x == a.x; }

// Writes "label=(x,y,z,w)\n", or "label=(not set)\n", for debugging.
void dump(const vector4& a, const char* label = nullptr, std::FILE* out = stderr);

// An affine transform of 4-space: a 5×5 row-major matrix acting on column
// vectors (x, y, z, w, 1), with the translation in column 4.
struct xform4 {
    double m[25] = {};

    double& at(int row, int col) { return m[5 * row + col]; }
    double at(int row, int col) const { return m[5 * row + col]; }
    friend bool operator==(const xform4&, const xform4&) = default;
};

xform4 identity();
xform4 translation(const vector4& v);

// The rotation that fixes the plane spanned by a and b and turns the plane
// orthogonal to it by angle (radians). Only the directions of a and b count.
xform4 plane_rotation(vector4 a, vector4 b, double angle);

// Replaces A by A·B (B acts first) and returns A; B may be A itself.
xform4& post_multiply(xform4& A, const xform4& B);

// M·(p, 1), each running sum stored as a double. Inline: every walk applies
// it to every vertex of every cell.
inline vector4 apply(const xform4& M, const vector4& p) {
    vector4 out;
    for (int r = 0; r < 4; r++) {
        double sum = 0.0;
        sum += M.at(r, 0) * p.x;
        sum += M.at(r, 1) * p.y;
        sum += M.at(r, 2) * p.z;
        sum += M.at(r, 3) * p.w;
        sum += M.at(r, 4);
        out[r] = sum;
    }
    return out;
}

// Rounds halves away from zero: 2.5 gives 3, -2.5 gives -3.
double round_half_away(double x);

} // namespace quorvel
