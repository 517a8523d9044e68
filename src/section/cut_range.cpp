#include "cut_range.h"

#include "../cells/cell_source.h"
#include "../cells/centre_lists.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

double abs_sum(const vector4& u) {
    return ((std::fabs(u.x) + std::fabs(u.y)) + std::fabs(u.z)) + std::fabs(u.w);
}

double abs_max(const vector4& u) {
    return std::max({std::fabs(u.x), std::fabs(u.y), std::fabs(u.z), std::fabs(u.w)});
}

// The largest u·x over the packing (u of length 1).
double packing_support(int pack_type, int n, const vector4& u) {
    const double reach = static_cast<double>(n - 1); // of the outermost centres
    if (pack_type == 1) // the box [-n, n]^4
        return static_cast<double>(n) * abs_sum(u);
    const double smallest =
        std::min({std::fabs(u.x), std::fabs(u.y), std::fabs(u.z), std::fabs(u.w)});
    int positive = 0;
    for (int i = 0; i < 4; i++)
        positive += u[i] > 0;
    if (pack_type == 4) {
        // 16-cells: the vertices are the kept corners of the grid in
        // [-n, n]^4. The best is the box corner n·sign(u) when it is kept:
        // when n·(its sign sum)/2 is even. Otherwise its neighbours one step
        // of 2 back along an axis are kept; the best steps back where |u| is
        // smallest.
        double best = static_cast<double>(n) * abs_sum(u);
        if ((n % 2 != 0) && (positive - 2) % 2 != 0)
            best -= 2 * smallest;
        return best;
    }

    // 24-cells: the best centre and, beyond it, the best of the cell's
    // vertices, (±1, ±1, ±1, ±1) or ±2 along an axis. The best grid index is
    // n - 1 where u is positive and 0 elsewhere; when that sum of indices is
    // odd, one index steps back, where u is smallest, costing 2|u_i|.
    double centre = reach * abs_sum(u);
    if ((n - 1) % 2 != 0 && positive % 2 != 0)
        centre -= 2 * smallest;
    return centre + std::max(abs_sum(u), 2 * abs_max(u));
}

cut_range range_from_support(double top, double bottom, const vector4& point, const vector4& u) {
    const double at = dot(u, point);
    // + 0.0 turns a zero difference into +0.
    return {(-bottom - at) + 0.0, (top - at) + 0.0};
}

} // namespace

cut_range packing_cut_range(int pack_type, int pack_width, const vector4& point,
                            const vector4& normal) {
    vector4 u = normal;
    normalise(u);
    if (pack_type == 3) {
        vertex_list verts;
        const packing& pack = packing_for(3);
        for (const vector4& centre : pack.centres(pack_width))
            pack.vertices(verts, centre);
        return points_cut_range(verts, point, normal);
    }
    return range_from_support(packing_support(pack_type, pack_width, u),
                              packing_support(pack_type, pack_width, -u), point, u);
}

cut_range cells_cut_range(cell_source& cells, const vector4& point, const vector4& normal) {
    vector4 u = normal;
    normalise(u);
    double top = -INFINITY, bottom = -INFINITY;
    vertex_list verts;
    cell_info info;
    cells.restart();
    for (verts.clear(); cells.next(verts, info); verts.clear())
        for (const vector4& p : verts) {
            top = std::max(top, dot(u, p));
            bottom = std::max(bottom, -dot(u, p));
        }
    cells.restart();
    return range_from_support(top, bottom, point, u);
}

cut_plane near_cut_plane(const vector4& point, const vector4& normal, bool fix_origin,
                         double extent) {
    const vector4 p = fix_origin ? vector4(0.0, 0.0, 0.0, point.w) : point;
    vector4 u = normal;
    normalise(u);
    // A cell is crossed when two of its vertices' w give a product below
    // 1e-12; beyond 1e-6 on one side it is not. The rest bounds the rounding
    // of the transformed w, a few units in the last place of the points.
    const double slack = 1e-5 + 1e-12 * (abs_sum(p) + extent);
    return {u, dot(u, p), slack};
}

cut_range points_cut_range(std::span<const vector4> points, const vector4& point,
                           const vector4& normal) {
    vector4 u = normal;
    normalise(u);
    double top = -INFINITY, bottom = -INFINITY;
    for (const vector4& p : points) {
        top = std::max(top, dot(u, p));
        bottom = std::max(bottom, -dot(u, p));
    }
    return range_from_support(top, bottom, point, u);
}

} // namespace quorvel
