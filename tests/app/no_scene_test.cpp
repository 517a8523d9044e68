// -N and the streamed -S file: the mesh written shell by shell from a walk
// kept near the cut is, byte for byte, the mesh of every cell's section held
// whole, with the scene or without it; -N writes only the -O and -S files.

#include "cells/cell_source.h"
#include "cells/polytope_file.h"
#include "core/slice_frame.h"
#include "geom/mesh_writer.h"
#include "geom/section_colours.h"
#include "section/cell_topology.h"
#include "section/section_planes.h"
#include "section/section_polyhedron.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace quorvel;
using quorvel::test::read_file;
using quorvel::test::run_program;
using quorvel::test::temp_dir;

namespace {

struct object_case {
    std::vector<std::string> args; // the object and its options, before the cut
    int pack_type;                  // 0 for the polytope
    int width;
    std::string polytope;
    bool colours;
};

// Every cell's section with volume, from a walk over all cells through the
// transform that quorvel builds (the first one after srand(1), as in a run).
shell_mesh whole_mesh(const object_case& c, const vector4& point, const vector4& normal) {
    std::unique_ptr<cell_source> source =
        c.pack_type == 0
            ? make_polytope_source(std::move(polytope_from_name_or_file(c.polytope).value))
            : make_packing_source(c.pack_type, c.width);
    facet_list facets;
    source->facets(facets);
    vertex_list verts;
    cell_info info;
    source->next(verts, info);
    const cell_topology topology(std::move(facets), verts.size());
    std::srand(1);
    const xform4 slice = make_slice_transform(point, normal, false);

    shell_mesh mesh;
    mesh.materials = c.colours ? palette_materials() : class_materials();
    section_polyhedron section;
    source->restart();
    for (verts.clear(); source->next(verts, info); verts.clear()) {
        for (vector4& v : verts)
            v = apply(slice, v);
        if (!cell_is_crossed(verts))
            continue;
        cell_section(verts, topology, section);
        if (!section.has_volume)
            continue;
        const int material =
            c.colours ? static_cast<int>(section_colour_index(info.centre, c.pack_type, c.width))
                      : info.texture - 1;
        mesh.add_shell(section.vertices, section.face_indices, section.face_starts, material);
    }
    return mesh;
}

} // namespace

TEST(no_scene, mesh_files_are_those_of_the_whole_mesh_with_or_without_the_scene) {
    const vector4 point(0, 0, 0.2, 0.5), normal(1, 2, 3, 4);
    const std::vector<std::string> cut = {"--", "0,0,0.2,0.5", "1,2,3,4"};
    const object_case objects[] = {
        {{"-n", "5"}, 1, 5, "", false},
        {{"-p", "2", "-n", "4"}, 2, 4, "", false},
        {{"-p", "4", "-n", "3", "-C"}, 4, 3, "", true},
        {{"-p", "3", "-n", "2"}, 3, 2, "", false},
        {{"-P", "120-cell"}, 0, 1, "120-cell", false},
    };
    for (const object_case& c : objects) {
        const shell_mesh mesh = whole_mesh(c, point, normal);
        ASSERT_FALSE(mesh.shells.empty());
        for (const char* format : {"off", "obj", "stl", "glb"}) {
            SCOPED_TRACE(testing::PrintToString(c.args) + " " + format);
            temp_dir dir;
            const std::string expected = dir.file(std::string("held.") + format);
            ASSERT_TRUE(write_mesh_file(expected, mesh).ok());
            for (const bool no_scene : {false, true}) {
                const std::string name = std::string("s.") + format;
                std::vector<std::string> args = c.args;
                args.insert(args.end(), {"-S", name});
                if (no_scene)
                    args.push_back("-N");
                else
                    args.insert(args.end(), {"-o", "s.pov"});
                args.insert(args.end(), cut.begin(), cut.end());
                const auto run = run_program(args, {}, dir.path());
                ASSERT_EQ(run.status, 0) << run.err;
                EXPECT_EQ(run.out, "");
                std::string written = read_file(dir.file(name));
                std::string held = read_file(expected);
                if (std::string(format) == "obj") { // each names its own MTL file
                    held.replace(held.find("held.mtl"), 8, "s.mtl");
                    EXPECT_EQ(read_file(dir.file("s.mtl")), read_file(dir.file("held.mtl")));
                }
                EXPECT_TRUE(written == held) << (no_scene ? "with -N" : "with the scene");
                EXPECT_EQ(std::filesystem::exists(dir.file("s.pov")), !no_scene);
                std::filesystem::remove(dir.file("s.pov"));
            }
        }
    }
}

TEST(no_scene, writes_the_off_file_alone_and_refuses_to_write_nothing) {
    temp_dir dir;
    const std::vector<std::string> cut = {"-p", "2", "-n", "3", "0,0,0,0.5", "1,2,3,4"};
    std::vector<std::string> with = {"-O", "a.off"}, without = {"-N", "-O", "b.off"};
    with.insert(with.end(), cut.begin(), cut.end());
    without.insert(without.end(), cut.begin(), cut.end());
    const auto scene = run_program(with, {}, dir.path());
    const auto none = run_program(without, {}, dir.path());
    ASSERT_EQ(none.status, 0);
    EXPECT_NE(scene.out, "");
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(read_file(dir.file("a.off")), read_file(dir.file("b.off")));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-N", "0,0,0,0.5", "1,2,3,4"},
          std::vector<std::string>{"-N", "-o", "s.pov", "-n", "2"}}) {
        temp_dir empty;
        const auto refused = run_program(args, {}, empty.path());
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "quorvel: error: option -N: nothing to write (give -O or -S)\n");
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
    }
}
