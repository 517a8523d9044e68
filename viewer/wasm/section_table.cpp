// The native side of the WebAssembly comparison: reads cuts, one a line as
// "pack_type width px,py,pz,pw nx,ny,nz,nw", and writes per cut one line of
// JSON, a flat array that holds for every cell cut with volume its cell
// number, texture class, vertex count and face count, its section's vertices
// (x, y, z each), then per face its size and vertex indices. The module's
// exact output has the same layout.

#include "packing_cut.h"

#include "cells/centre_lists.h"
#include "core/slice_frame.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

using namespace quorvel;

namespace {

bool read_four(std::istream& in, vector4& v) {
    char comma;
    return static_cast<bool>(in >> v.x >> comma >> v.y >> comma >> v.z >> comma >> v.w);
}

void put(bool& first, double value) {
    std::printf(first ? "%.17g" : ",%.17g", value);
    first = false;
}

} // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        int pack_type = 0;
        int width = 0;
        vector4 point;
        vector4 normal;
        if (!(in >> pack_type >> width) || !read_four(in, point) || !read_four(in, normal) ||
            pack_type < 1 || pack_type > 4 || width < 1) {
            std::fprintf(stderr, "section_table: bad line: %s\n", line.c_str());
            return 1;
        }
        if (centre_count(pack_type, width) == 0) {
            std::fprintf(stderr, "section_table: width too large: %s\n", line.c_str());
            return 1;
        }
        viewer::packing_cut cut(pack_type, width);
        bool first = true;
        std::printf("[");
        cut.walk(make_slice_transform(point, normal, false),
                 [&](std::size_t cell, const cell_info& info, const vertex_list&,
                     const section_polyhedron& section) {
                     if (!section.has_volume)
                         return;
                     put(first, static_cast<double>(cell));
                     put(first, info.texture);
                     put(first, static_cast<double>(section.vertices.size()));
                     put(first, static_cast<double>(section.face_count()));
                     for (const vector3& v : section.vertices) {
                         put(first, v.x);
                         put(first, v.y);
                         put(first, v.z);
                     }
                     for (std::size_t k = 0; k < section.face_count(); k++) {
                         put(first, static_cast<double>(section.face(k).size()));
                         for (int index : section.face(k))
                             put(first, index);
                     }
                 });
        std::printf("]\n");
    }
    return 0;
}
