// Fuzzes the reader of 4D point files and the hull of what it reads. A read
// either fails with an empty point list or gives points; a hull either fails
// with an empty polytope or gives facets that are closed polyhedra whose
// polygons index the polytope's vertices.

#include "cells/polytope.h"
#include "cells/polytope_file.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <utility>

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const point_list_result points = read_polytope_points(text);
    if (!points.error.empty()) {
        if (!points.points.empty())
            std::abort();
        return 0;
    }
    const polytope_result hull = convex_hull_polytope(points.points);
    if (!hull.error.empty()) {
        if (!hull.value.vertices.empty() || !hull.value.facets.empty())
            std::abort();
        return 0;
    }
    const int vertex_count = static_cast<int>(hull.value.vertices.size());
    if (vertex_count < 5 || hull.value.facets.size() < 5)
        std::abort();
    for (const facet& f : hull.value.facets) {
        std::map<std::pair<int, int>, int> sides;
        for (const polygon& poly : f) {
            if (poly.size() < 3)
                std::abort();
            for (std::size_t i = 0; i < poly.size(); i++) {
                const int a = poly[i], b = poly[(i + 1) % poly.size()];
                if (a < 0 || a >= vertex_count)
                    std::abort();
                sides[{std::min(a, b), std::max(a, b)}]++;
            }
        }
        for (const auto& side : sides)
            if (side.second != 2)
                std::abort();
    }
    return 0;
}
