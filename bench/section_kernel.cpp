// section_kernel: microseconds per section shell natively. Walks a packing
// kept near a tilted cut, once to carry the crossed cells' vertices into the
// cut's frame, then times cell_section over those cells, several rounds,
// and reports the fastest round's time per shell.
//
//   section_kernel [pack type] [width] [rounds]

#include "cells/cell_source.h"
#include "core/slice_frame.h"
#include "section/cell_topology.h"
#include "section/cut_range.h"
#include "section/section_planes.h"
#include "section/section_polyhedron.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace quorvel;

int main(int argc, char** argv) {
    const int pack_type = argc > 1 ? std::atoi(argv[1]) : 1;
    const int width = argc > 2 ? std::atoi(argv[2]) : 20;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
    const vector4 point(0, 0, 0, 0.5), normal(1, 2, 3, 4);
    auto source = make_packing_source(pack_type, width);
    facet_list facets;
    source->facets(facets);
    vertex_list verts;
    cell_info info;
    source->next(verts, info);
    const cell_topology topology(std::move(facets), verts.size());
    const xform4 slice = make_slice_transform(point, normal, false);
    source->keep_near(near_cut_plane(point, normal, false, 2.0 * width));

    std::vector<vertex_list> crossed;
    source->restart();
    for (verts.clear(); source->next(verts, info); verts.clear()) {
        for (vector4& v : verts)
            v = apply(slice, v);
        if (cell_is_crossed(verts))
            crossed.push_back(verts);
    }
    section_polyhedron section;
    double best = 1e300;
    std::size_t shells = 0, faces = 0;
    for (int r = 0; r < rounds; r++) {
        shells = faces = 0;
        const auto begin = std::chrono::steady_clock::now();
        for (const vertex_list& cell : crossed) {
            cell_section(cell, topology, section);
            shells += section.has_volume;
            faces += section.face_count();
        }
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::micro>(end - begin).count());
    }
    std::printf("pack type %d, width %d: %zu crossed cells, %zu shells, %zu faces: "
                "%.3f us per shell (fastest of %d rounds)\n",
                pack_type, width, crossed.size(), shells, faces, best / std::max<std::size_t>(shells, 1),
                rounds);
    return 0;
}
