/*
 * Finds which cells of a line along w can reach a cut plane by solving |a + k·b| <= r for the
 * index k.
 */
#include "cell_source.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

double box_support(const vector4& u) {
    return ((std::fabs(u.x) + std::fabs(u.y)) + std::fabs(u.z)) + std::fabs(u.w);
}

double axis_support(const vector4& u) {
    return std::fmax(std::fmax(std::fabs(u.x), std::fabs(u.y)),
                     std::fmax(std::fabs(u.z), std::fabs(u.w)));
}

cell_run near_run(const cut_plane& plane, const vector4& first, double step, int count,
                  double support) {
    const vector4& u = plane.unit_normal;
    const double a = dot(u, first) - plane.offset;
    const double b = step * u.w;
    const double r = support + plane.slack;
    // The line is parallel to the plane, so one distance decides for all its cells.
    if (b == 0.0)
        return std::fabs(a) <= r ? cell_run{0, count} : cell_run{};
    double lo = (-r - a) / b, hi = (r - a) / b;
    if (b < 0.0)
        std::swap(lo, hi);
    if (!(lo <= hi)) // not a number: keep the whole line
        return {0, count};
    // Rounded outwards, and clamped before the conversion.
    const double from = std::max(0.0, std::floor(lo));
    // The end is exclusive, hence the + 1: a = -3, b = 2, r = 1 give lo = 1, hi = 2 and, with
    // count 5, [1, 3).
    const double to = std::min(static_cast<double>(count), std::floor(hi) + 1.0);
    if (!(from < to))
        return {};
    return {static_cast<int>(from), static_cast<int>(to)};
}

} // namespace quorvel
