// The slice driver: one straight pass from the options to the written scene
// and, with -O, the OFF file of the projected cells.

#include "slice_driver.h"

#include "cells/centre_lists.h"
#include "core/message_buffer.h"
#include "core/slice_frame.h"
#include "core/text_out.h"
#include "geom/geom.h"
#include "geom/mesh_writer.h"
#include "geom/off_writer.h"
#include "scene/pov_writer.h"
#include "section/cell_topology.h"
#include "section/edge_index.h"
#include "section/section_planes.h"
#include "section/section_polyhedron.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>
#include <unistd.h>

namespace quorvel {

namespace {

// The topology of the pack type's cells, from one cell at the origin.
cell_topology topology_of(const packing& pack) {
    facet_list facets;
    pack.facets(facets);
    vertex_list verts;
    pack.vertices(verts, vector4(0, 0, 0, 0));
    return cell_topology(std::move(facets), verts.size());
}

// Adds a cell's projected points and its facets' polygons (a polygon that two
// facets share becomes two faces) to the collected geometry.
void collect_cell(geom_v& collected, const std::vector<vector3>& points,
                  const facet_list& facets) {
    const int offset = static_cast<int>(collected.verts().size());
    collected.verts().insert(collected.verts().end(), points.begin(), points.end());
    auto& faces = collected.faces();
    for (const facet& f : facets)
        for (const polygon& poly : f) {
            std::vector<int>& face = faces.emplace_back(poly);
            for (int& index : face)
                index += offset;
        }
}

// Adds the cell's section, when it is a solid of 3-space, as a shell in its
// texture class's material. That is a section with volume, and also the
// facet that the cut shares with the neighbour (a closed shell of at least
// four faces without volume in 4-space); a vertex, an edge or a face that
// the cut only touches is left out.
void add_section_shell(shell_mesh& mesh, const vertex_list& verts, const cell_topology& topology,
                       int texture, section_polyhedron& section) {
    cell_section(verts, topology, section);
    if (section.has_volume || section.face_count() >= 4)
        mesh.add_shell(section.vertices, section.face_indices, section.face_starts, texture - 1);
}

void write_scene(text_out& out, const qv_opts& opts, const xform4& slice,
                 const centre_list& centres, const packing& pack,
                 const cell_topology& topology, geom_v* collected, shell_mesh* mesh) {
    // Reused from cell to cell.
    vertex_list verts;
    std::vector<vector3> points;
    plane_list planes;
    section_polyhedron section;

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
        if (collected)
            collect_cell(*collected, points, topology.facets);
        const int cell_number = static_cast<int>(i);
        write_cell_arrays(out, cell_number, points, topology.edges);
        write_cell_shapes(out, cell_number);
        if (cell_is_crossed(verts)) {
            planes.clear();
            section_planes(verts, topology.vertex_sets, apply(slice, centre), planes);
            const int texture = texture_index(centre, opts.pack_width);
            write_cell_solid(out, planes, texture);
            if (mesh)
                add_section_shell(*mesh, verts, topology, texture, section);
        }
    }
    write_pov_footer(out);
}

// A reader that went away ends the run as the signal would have.
[[noreturn]] void end_on_broken_pipe() {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    _exit(1);
}

// Flushes and, for a file, closes the scene stream; false when any write failed.
bool finish_scene(text_out& out, std::FILE* stream) {
    int error_number = 0;
    bool ok = finish_output(out, stream, &error_number);
    if (!ok && error_number == EPIPE)
        end_on_broken_pipe();
    return ok;
}

// Refuses, before trying, a packing whose centre list (and with -O the
// collected geometry) cannot be held in the machine's memory.
void check_packing_fits(const qv_opts& opts, const cell_topology& topology) {
    const std::size_t cells = centre_count(opts.pack_type, opts.pack_width);
    std::size_t per_cell = sizeof(vector4);
    if (!opts.off_file.empty())
        per_cell += topology.vertex_count * sizeof(vector3) +
                    topology.polygon_count * (sizeof(std::vector<int>) + 4 * sizeof(int));
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    const std::size_t memory =
        pages > 0 && page_size > 0
            ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size)
            : static_cast<std::size_t>(-1);
    if (cells == 0 || cells > memory / per_cell)
        opts.error_exit("pack width too large: the packing cannot be held in memory", "n");
}

} // namespace

int run_slice(const qv_opts& opts) {
    const packing& pack = packing_for(opts.pack_type);
    const cell_topology topology = topology_of(pack);
    check_packing_fits(opts, topology);

    std::FILE* scene = stdout;
    if (!opts.out_file.empty()) {
        scene = std::fopen(opts.out_file.c_str(), "w");
        if (!scene)
            opts.error_exit("could not open output file '" + opts.out_file + "'");
    }
    // text_out buffers in large blocks; a second buffer below it only copies.
    std::setvbuf(scene, nullptr, _IONBF, 0);

    const xform4 slice = make_slice_transform(opts.point, opts.normal, opts.fix_origin);
    const centre_list centres = pack.centres(opts.pack_width);

    geom_v collected;
    const bool collect = !opts.off_file.empty();
    if (collect) {
        collected.verts().reserve(centres.size() * topology.vertex_count);
        collected.faces().reserve(centres.size() * topology.polygon_count);
    }

    shell_mesh mesh;
    const bool mesh_out = !opts.mesh_file.empty();
    mesh.materials = class_materials();

    text_out out(scene);
    write_scene(out, opts, slice, centres, pack, topology, collect ? &collected : nullptr,
                mesh_out ? &mesh : nullptr);
    if (!finish_scene(out, scene))
        opts.error_exit(opts.out_file.empty()
                            ? std::string("could not write to standard output")
                            : "could not write output file '" + opts.out_file + "'");

    if (collect) {
        char msg[msg_buf_size];
        if (!write_off_file(opts.off_file, collected, msg, 17))
            opts.error_exit(msg);
    }
    if (mesh_out) {
        const mesh_write_result written = write_mesh_file(opts.mesh_file, mesh);
        if (!written.ok())
            opts.error_exit(written.error);
    }
    return 0;
}

} // namespace quorvel
