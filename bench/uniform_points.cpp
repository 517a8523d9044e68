// Writes the vertices of a uniform polytope, by name or diagram, as Qhull's
// programs read points: the dimension, the count, then one point a line.

#include "cells/uniform_polytope.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: uniform_points NAME-OR-DIAGRAM\n");
        return 2;
    }
    const std::optional<quorvel::point_list_result> verts = quorvel::uniform_polytope_vertices(argv[1]);
    if (!verts || !verts->error.empty()) {
        std::fprintf(stderr, "uniform_points: %s\n", verts ? verts->error.c_str() : "not a name or diagram");
        return 1;
    }
    std::printf("4\n%zu\n", verts->points.size());
    for (const quorvel::vector4& v : verts->points)
        std::printf("%.17g %.17g %.17g %.17g\n", v.x, v.y, v.z, v.w);
    return std::ferror(stdout) ? 1 : 0;
}
