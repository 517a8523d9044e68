// Writes the built-in polytopes as the viewer loads them, computed by the
// library's own hull: one JSON object keyed by every name that -P takes,
// each value { "vertices": [[x, y, z, w], ...], "facets": [facet, ...] }
// with a facet as its polygons and a polygon as vertex indices in cyclic
// order. Numbers have 17 significant digits, so they read back exactly.
//   polytope_table > polytopes.json

#include "cells/polytope.h"

#include <cstdio>
#include <string>

using namespace quorvel;

namespace {

void put_polytope(const polytope& p) {
    std::printf("{\"vertices\":[");
    for (std::size_t i = 0; i < p.vertices.size(); i++) {
        const vector4& v = p.vertices[i];
        std::printf("%s[%.17g,%.17g,%.17g,%.17g]", i ? "," : "", v.x, v.y, v.z, v.w);
    }
    std::printf("],\"facets\":[");
    for (std::size_t f = 0; f < p.facets.size(); f++) {
        std::printf(f ? ",[" : "[");
        for (std::size_t k = 0; k < p.facets[f].size(); k++) {
            std::printf(k ? ",[" : "[");
            const polygon& poly = p.facets[f][k];
            for (std::size_t i = 0; i < poly.size(); i++)
                std::printf(i ? ",%d" : "%d", poly[i]);
            std::printf("]");
        }
        std::printf("]");
    }
    std::printf("]}");
}

} // namespace

int main() {
    std::printf("{");
    bool first = true;
    for (std::string_view name : builtin_polytope_names()) {
        const polytope_result p = builtin_polytope(name);
        if (!p.error.empty()) {
            std::fprintf(stderr, "polytope_table: %s\n", p.error.c_str());
            return 1;
        }
        std::printf("%s\n\"%.*s\":", first ? "" : ",", static_cast<int>(name.size()), name.data());
        put_polytope(p.value);
        first = false;
    }
    std::printf("\n}\n");
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
