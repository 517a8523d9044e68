#pragma once
// Convex polyhedra of 3-space cut out of a cube by half-spaces: an oracle for
// sections, independent of the library's own section code.

#include "core/vector4.h"

#include <vector>

namespace quorvel::test {

// A convex polyhedron as its faces, each a cycle of points with the face's
// outward unit normal.
struct face3 {
    std::vector<vector3> points;
    vector3 normal;
};
using solid3 = std::vector<face3>;

// The cube [-half, half]^3.
solid3 cube(double half);

// Keeps the part of s where normal·x <= offset (normal of unit length).
// Points within 1e-12 of the plane count as on it, so that a plane met twice
// leaves the solid as it was: the numbers are meant to be of about unit size.
void clip(solid3& s, const vector3& normal, double offset);

// By the divergence theorem: a third of the sum of (normal·point)·area.
double volume(const solid3& s);

// The distinct corners (1e-9 apart) of the faces.
std::vector<vector3> corners(const solid3& s);

} // namespace quorvel::test
