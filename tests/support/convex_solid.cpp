/*
 * Builds a cube as a list of flat faces, trims it by half-spaces and measures what is left. A
 * solid starts in cube, may pass through clip repeatedly, and is read by volume and corners. Faces
 * hold their own copies of shared corners, and the normal alone tells the outside, not the order
 * of the points.
 */
#include "support/convex_solid.h"

#include <algorithm>
#include <cmath>

namespace quorvel::test {

solid3 cube(double half) {
    solid3 s;
    for (int axis = 0; axis < 3; axis++)
        for (double side : {-half, half}) {
            // Taking the other two axes cyclically, the four sign pairs walk round the square; the
            // walk turns the same way on both sides.
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            face3 f;
            for (auto [p, q] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                vector3 v;
                v[axis] = side;
                v[a] = p * half;
                v[b] = q * half;
                f.points.push_back(v);
            }
            f.normal[axis] = side > 0 ? 1 : -1;
            s.push_back(f);
        }
    return s;
}

void clip(solid3& s, const vector3& normal, double offset) {
    const double on = 1e-12;
    solid3 kept;
    std::vector<vector3> cut;
    for (const face3& f : s) {
        face3 g{{}, f.normal};
        bool all_on = true;
        for (std::size_t i = 0; i < f.points.size(); i++) {
            const vector3& p = f.points[i];
            const vector3& q = f.points[(i + 1) % f.points.size()];
            const double dp = dot(normal, p) - offset, dq = dot(normal, q) - offset;
            all_on = all_on && std::fabs(dp) <= on;
            if (dp <= on)
                g.points.push_back(p);
            if (std::fabs(dp) <= on)
                cut.push_back(p);
            if ((dp < -on && dq > on) || (dp > on && dq < -on)) {
                // With the cube of half 1 cut at x <= 0.5, a side from x = -1 to 1 has dp = -1.5
                // and dq = 0.5, so the fraction is 0.75 and the new point has x = 0.5.
                const vector3 x = p + (q - p) * (dp / (dp - dq));
                g.points.push_back(x);
                cut.push_back(x);
            }
        }
        // A face in the plane itself gives way to the cap.
        if (g.points.size() >= 3 && !all_on)
            kept.push_back(g);
    }
    std::vector<vector3> cap;
    // Neighbouring faces report the same cut points, which the cap may hold only once.
    for (const vector3& p : cut)
        if (std::none_of(cap.begin(), cap.end(),
                         [&](const vector3& q) { return length(p - q) < 1e-12; }))
            cap.push_back(p);
    if (cap.size() >= 3) {
        vector3 centre;
        for (const vector3& p : cap)
            centre = centre + p * (1.0 / cap.size());
        vector3 u = cap[0] - centre;
        u = u * (1 / length(u));
        const vector3 v = cross(normal, u);
        // The cut points were gathered face by face, so their angle about the centre puts them
        // into a cycle.
        std::sort(cap.begin(), cap.end(), [&](const vector3& a, const vector3& b) {
            return std::atan2(dot(a - centre, v), dot(a - centre, u)) <
                   std::atan2(dot(b - centre, v), dot(b - centre, u));
        });
        kept.push_back({cap, normal});
    }
    s = std::move(kept);
}

double volume(const solid3& s) {
    double total = 0;
    for (const face3& f : s) {
        vector3 twice_area;
        for (std::size_t i = 1; i + 1 < f.points.size(); i++)
            twice_area = twice_area + cross(f.points[i] - f.points[0], f.points[i + 1] - f.points[0]);
        // Only the length of the area vector counts, so winding does not matter. For cube(1) each
        // face gives 1 * 8 / 2 = 4, and six of them make 24 / 3 = 8.
        total += dot(f.normal, f.points[0]) * length(twice_area) / 2;
    }
    return total / 3;
}

std::vector<vector3> corners(const solid3& s) {
    std::vector<vector3> points;
    for (const face3& f : s)
        for (const vector3& p : f.points)
            if (std::none_of(points.begin(), points.end(),
                             [&](const vector3& q) { return length(p - q) < 1e-9; }))
                points.push_back(p);
    return points;
}

} // namespace quorvel::test
