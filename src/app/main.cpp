// quorvel: cuts a packing of 4d cells with a hyperplane and writes the 3d
// section, and every cell projected into the hyperplane's frame, as a scene.

#include "cells/centre_lists.h"
#include "core/slice_frame.h"
#include "core/text_out.h"
#include "options/qv_opts.h"
#include "scene/pov_writer.h"
#include "section/edge_index.h"
#include "section/section_planes.h"

#include <cstdio>
#include <string>

using namespace quorvel;

namespace {

// What every cell of a pack type shares: its facets, its edges and the
// facets' vertex sets for the section.
struct cell_topology {
    facet_list facets;
    edge_index edges;
    facet_vertex_sets vertex_sets;

    explicit cell_topology(const packing& pack) {
        pack.facets(facets);
        cell_edges(facets, edges);
        vertex_sets = make_facet_vertex_sets(facets);
    }
};

// A cell is crossed when some vertex lies on the other side of w = 0 from the
// first one, or either of them lies on it or very near it.
bool is_crossed(const vertex_list& verts) {
    const double w0 = verts[0].w;
    for (std::size_t k = 1; k < verts.size(); k++)
        if (w0 * verts[k].w < 1e-12)
            return true;
    return false;
}

void write_scene(text_out& out, const qv_opts& opts, const xform4& slice) {
    const packing& pack = packing_for(opts.pack_type);
    const centre_list centres = pack.centres(opts.pack_width);
    const cell_topology topology(pack);

    vertex_list verts;
    std::vector<vector3> points;
    plane_list planes;

    write_pov_header(out);
    for (std::size_t i = 0; i < centres.size(); i++) {
        const vector4& centre = centres[i];
        verts.clear();
        pack.vertices(verts, centre);
        points.clear();
        for (vector4& v : verts) {
            v = apply(slice, v);
            points.emplace_back(v.x, v.y, v.z);
        }
        const int cell_number = static_cast<int>(i);
        write_cell_arrays(out, cell_number, points, topology.edges);
        write_cell_shapes(out, cell_number);
        if (is_crossed(verts)) {
            planes.clear();
            section_planes(verts, topology.vertex_sets, apply(slice, centre), planes);
            write_cell_solid(out, planes, texture_index(centre, opts.pack_width));
        }
    }
    write_pov_footer(out);
}

} // namespace

int main(int argc, char* argv[]) {
    qv_opts opts;
    opts.parse_args(argc, argv);

    std::FILE* scene = stdout;
    if (!opts.out_file.empty()) {
        scene = std::fopen(opts.out_file.c_str(), "w");
        if (!scene)
            opts.error_exit("could not open output file '" + opts.out_file + "'");
    }

    const xform4 slice = make_slice_transform(opts.point, opts.normal, opts.fix_origin);
    {
        text_out out(scene);
        write_scene(out, opts, slice);
    }
    if (scene != stdout)
        std::fclose(scene);
    return 0;
}
