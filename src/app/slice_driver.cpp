// The slice driver: one pass over the cells writes the scene (and with -S
// gathers the section solids as shells); with -O a second pass, once the
// scene is closed, writes the OFF file of the projected cells; the mesh file
// comes last.
// Cells are visited one at a time with reused buffers, so memory does not
// grow with the width.

#include "slice_driver.h"

#include "cells/cell_source.h"
#include "cells/polytope_file.h"
#include "core/message_buffer.h"
#include "core/slice_frame.h"
#include "core/text_out.h"
#include "geom/mesh_writer.h"
#include "geom/off_writer.h"
#include "geom/section_colours.h"
#include "scene/pov_writer.h"
#include "scene/solid_bounds.h"
#include "section/cell_topology.h"
#include "section/cut_range.h"
#include "section/section_planes.h"
#include "section/section_polyhedron.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace quorvel {

namespace {

slice_outcome failure(std::string message, std::string context = "") {
    return {1, std::move(message), std::move(context), false};
}

// The topology of the source's cells, from its first cell.
cell_topology topology_of(cell_source& source) {
    facet_list facets;
    source.facets(facets);
    vertex_list verts;
    cell_info info;
    source.next(verts, info);
    source.restart();
    return cell_topology(std::move(facets), verts.size());
}

// The buffers of one cell, reused from cell to cell.
struct cell_work {
    vertex_list verts;
    cell_info info;
    std::vector<vector3> points;
    plane_list planes;
    section_polyhedron polyhedron;
    std::vector<std::array<int, 2>> edges;

    // Builds the next cell and carries it into the slice frame; false after
    // the last cell.
    bool next(cell_source& source, const xform4& slice) {
        verts.clear();
        if (!source.next(verts, info))
            return false;
        points.clear();
        for (vector4& v : verts) {
            v = apply(slice, v);
            points.emplace_back(v.x, v.y, v.z);
        }
        return true;
    }

    // The section planes of a crossed cell; the number of cut facets without
    // a usable normal.
    std::size_t section(const cell_topology& topology, const xform4& slice) {
        planes.clear();
        return section_planes(verts, topology.vertex_sets, apply(slice, info.centre), planes);
    }
};

double abs_max(const vector4& v) {
    return std::fmax(std::fmax(std::fabs(v.x), std::fabs(v.y)), std::fmax(std::fabs(v.z), std::fabs(v.w)));
}

bool finite(const vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether every number that the outputs would hold for the cell is finite:
// its points and, when it is crossed, its planes as the scene writes them.
bool cell_is_finite(cell_work& work, const cell_topology& topology, const xform4& slice) {
    for (const vector3& p : work.points)
        if (!finite(p))
            return false;
    if (!cell_is_crossed(work.verts))
        return true;
    work.section(topology, slice);
    for (std::size_t j = 0; j + 1 < work.planes.size(); j += 2) {
        const vector3& p = work.planes[j];
        const vector3& n = work.planes[j + 1];
        if (!finite(n) || !std::isfinite(plane_offset(p, n)))
            return false;
    }
    return true;
}

// Whether the outputs would hold only finite numbers. The transform is
// affine, so every vertex lies within the images of the bounding box's
// corners; while those stay far from overflow, so does everything computed
// from the vertices. Beyond that, every cell is worked out once to see.
bool slice_is_finite(cell_source& source, const cell_topology& topology, const xform4& slice) {
    vector4 low, high;
    source.bounds(low, high);
    double largest = 0.0;
    for (int corner = 0; corner < 16; corner++) {
        vector4 p;
        for (int axis = 0; axis < 4; axis++)
            p[axis] = (corner >> (3 - axis)) & 1 ? high[axis] : low[axis];
        const vector4 image = apply(slice, p);
        for (int axis = 0; axis < 4; axis++) {
            if (!std::isfinite(image[axis]))
                return false;
            largest = std::fmax(largest, std::fabs(image[axis]));
        }
    }
    if (largest < 1e100)
        return true;
    cell_work work;
    bool finite_cells = true;
    while (finite_cells && work.next(source, slice))
        finite_cells = cell_is_finite(work, topology, slice);
    source.restart();
    return finite_cells;
}

// Whether the two named outputs are one file that the second would overwrite:
// by device and inode when both exist, by name otherwise. Devices and pipes
// (/dev/null) are not overwritten, so they may take both.
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
        return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return a == b;
}

// The feed of the section solids' shells for the mesh writer: a pass over the
// cells, in cell order, that hands on each crossed cell's section when it has
// volume, in the material of its texture class or with -C its palette entry.
// A facet that the cut shares with a neighbour has volume and so gives a
// shell for each of the two cells. A vertex, an edge or a face that the cut
// only touches is left out.
mesh_shell_feed section_shells(cell_source& source, const cell_topology& topology,
                               const xform4& slice, const qv_opts& opts) {
    return [&source, &topology, &slice, &opts](const mesh_shell_visitor& visit) {
        // Only the cells near the cut can be crossed.
        vector4 low, high;
        source.bounds(low, high);
        const double extent = std::fmax(abs_max(low), abs_max(high));
        source.keep_near(near_cut_plane(opts.cut_point(), opts.normal, opts.fix_origin, extent));
        cell_work work;
        source.restart();
        while (work.next(source, slice)) {
            if (!cell_is_crossed(work.verts))
                continue;
            cell_section(work.verts, topology, work.polyhedron);
            if (!work.polyhedron.has_volume)
                continue;
            mesh_shell_view shell;
            shell.vertices = work.polyhedron.vertices;
            shell.indices = work.polyhedron.face_indices;
            shell.starts = work.polyhedron.face_starts;
            shell.material = opts.cell_colours
                                 ? static_cast<int>(section_colour_index(
                                       work.info.centre, opts.pack_type, opts.pack_width))
                                 : work.info.texture - 1;
            visit(shell);
        }
        source.keep_near(std::nullopt);
        source.restart();
    };
}

void write_scene(text_out& out, cell_source& source, const cell_topology& topology,
                 const xform4& slice, const qv_opts& opts) {
    // -b and -E work on the section as a polyhedron; -C only styles the solid.
    const bool polyhedra = opts.bound_solids || opts.section_edges;
    cell_work work;
    solid_box box;
    write_pov_header(out);
    write_section_declarations(out, opts.section_edges, opts.cell_colours);
    for (long long cell_number = 0; work.next(source, slice); cell_number++) {
        write_cell_arrays(out, cell_number, work.points, topology.edges);
        write_cell_shapes(out, cell_number);
        if (cell_is_crossed(work.verts)) {
            for (std::size_t k = work.section(topology, slice); k > 0; k--)
                std::fputs("found cell without normal\n", stderr);
            const int palette_entry =
                opts.cell_colours ? static_cast<int>(section_colour_index(
                                        work.info.centre, opts.pack_type, opts.pack_width))
                                  : -1;
            if (polyhedra)
                cell_section(work.verts, topology, work.polyhedron);
            solid_style style;
            style.texture = work.info.texture;
            style.palette_entry = palette_entry;
            if (opts.bound_solids) {
                box = section_solid_box(work.polyhedron, work.planes);
                style.box = &box;
            }
            write_cell_solid(out, work.planes, style);
            if (opts.section_edges && work.polyhedron.has_volume)
                write_section_edges(out, work.polyhedron, work.edges);
        }
    }
    write_pov_footer(out);
}

// -R: "from to" on standard output, 17 significant digits each.
slice_outcome write_cut_range(const qv_opts& opts, cell_source& cells) {
    const vector4 moved = opts.cut_point();
    const vector4 point = opts.fix_origin ? vector4(0, 0, 0, moved.w) : moved;
    const cut_range range =
        opts.polytope.empty()
            ? packing_cut_range(opts.pack_type, opts.pack_width, point, opts.normal)
            : cells_cut_range(cells, point, opts.normal);
    if (!std::isfinite(range.from) || !std::isfinite(range.to))
        return failure("coordinates too large for the slice", "point");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    text_out out(stdout);
    out.put_g(range.from, 17);
    out.put(' ');
    out.put_g(range.to, 17);
    out.put('\n');
    int error_number = 0;
    if (!finish_output(out, stdout, &error_number)) {
        if (error_number == EPIPE)
            return {1, "", "", true};
        return failure("could not write to standard output");
    }
    return {};
}

// The OFF file of the projected cells, from a second pass over the cells:
// all vertices, cell after cell, then every facet's polygons, a polygon that
// two facets share once for each.
slice_outcome write_off_pass(const std::string& file_name, cell_source& source,
                             const cell_topology& topology, const xform4& slice) {
    // The messages are the OFF writer's, cut to its message buffer as its are.
    char msg[msg_buf_size];
    std::FILE* file = std::fopen(file_name.c_str(), "w");
    if (!file) {
        set_message(msg, "could not output file '%s'", file_name.c_str());
        return failure(msg);
    }
    std::setvbuf(file, nullptr, _IONBF, 0); // text_out writes in large blocks
    text_out out(file);

    const std::uint64_t cells = source.cell_count();
    put_off_counts(out, cells * topology.vertex_count, cells * topology.polygon_count, 0);
    cell_work work;
    source.restart();
    while (work.next(source, slice))
        for (const vector3& p : work.points)
            put_off_vertex(out, p, 17);
    long long offset = 0;
    for (std::uint64_t cell = 0; cell < cells; cell++) {
        for (const facet& f : topology.facets)
            for (const polygon& poly : f)
                put_off_face(out, poly, offset);
        offset += static_cast<long long>(topology.vertex_count);
    }
    if (!finish_output(out, file)) {
        set_message(msg, "could not write output file '%s'", file_name.c_str());
        return failure(msg);
    }
    return {};
}

// The scene, to the -o file or standard output.
slice_outcome write_scene_file(const qv_opts& opts, cell_source& source,
                               const cell_topology& topology, const xform4& slice) {
    std::FILE* scene = stdout;
    if (!opts.out_file.empty()) {
        scene = std::fopen(opts.out_file.c_str(), "w");
        if (!scene)
            return failure("could not open output file '" + opts.out_file + "'");
    }
    // text_out buffers in large blocks; a second buffer below it only copies.
    std::setvbuf(scene, nullptr, _IONBF, 0);
    text_out out(scene);
    write_scene(out, source, topology, slice, opts);
    int error_number = 0;
    if (!finish_output(out, scene, &error_number)) {
        if (error_number == EPIPE)
            return {1, "", "", true};
        return failure(opts.out_file.empty()
                           ? std::string("could not write to standard output")
                           : "could not write output file '" + opts.out_file + "'");
    }
    return {};
}

} // namespace

slice_outcome run_slice(const qv_opts& opts) {
    std::unique_ptr<cell_source> source;
    if (opts.polytope.empty()) {
        source = make_packing_source(opts.pack_type, opts.pack_width);
    } else {
        polytope_result polytope = polytope_from_name_or_file(opts.polytope);
        if (!polytope.error.empty())
            return failure(polytope.error, "P");
        source = make_polytope_source(std::move(polytope.value));
    }
    if (opts.no_scene && opts.off_file.empty() && opts.mesh_file.empty())
        return failure("nothing to write (give -O or -S)", "N");
    if (opts.print_range) // a packing's range needs no cell, at any width
        return write_cut_range(opts, *source);
    // Cell numbers and OFF indices are 64-bit; only a count beyond that
    // cannot be written.
    if (source->cell_count() == 0)
        return failure("pack width too large: the packing cannot be held in memory", "n");
    if (!opts.off_file.empty() && !opts.out_file.empty() && same_file(opts.out_file, opts.off_file))
        return failure("same file as the scene output", "O");
    if (!opts.mesh_file.empty())
        for (const std::string& name : mesh_file_names(opts.mesh_file)) {
            if (!opts.out_file.empty() && same_file(opts.out_file, name))
                return failure("same file as the scene output", "S");
            if (!opts.off_file.empty() && same_file(opts.off_file, name))
                return failure("same file as the OFF file", "S");
        }

    const cell_topology topology = topology_of(*source);
    const xform4 slice = make_slice_transform(opts.cut_point(), opts.normal, opts.fix_origin);
    if (!slice_is_finite(*source, topology, slice))
        return failure("coordinates too large for the slice", "point");

    // The mesh is counted before anything is written, so that a mesh that
    // its format cannot hold is refused first; it is written last, from a
    // pass of its own, as its shells come.
    mesh_plan mesh;
    const mesh_shell_feed shells = section_shells(*source, topology, slice, opts);
    if (!opts.mesh_file.empty()) {
        // The texture classes' colours, or with -C the palette's.
        const mesh_write_result planned = plan_mesh(
            opts.mesh_file, opts.cell_colours ? palette_materials() : class_materials(), shells,
            mesh);
        if (!planned.ok())
            return failure(planned.error, planned.context);
    }

    if (!opts.no_scene) {
        slice_outcome written = write_scene_file(opts, *source, topology, slice);
        if (written.status != 0)
            return written;
    }
    if (!opts.off_file.empty()) {
        slice_outcome off = write_off_pass(opts.off_file, *source, topology, slice);
        if (off.status != 0)
            return off;
    }
    if (!opts.mesh_file.empty()) {
        const mesh_write_result written = write_planned_mesh(opts.mesh_file, mesh, shells);
        if (!written.ok())
            return failure(written.error);
    }
    return {};
}

} // namespace quorvel
