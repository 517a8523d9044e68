// -N and the streamed -S file: the mesh written shell by shell from a walk
// kept near the cut is, byte for byte, the mesh of every cell's section held
// whole, with the scene or without it; -N writes only the -O and -S files.

#include "cells/object.h"
#include "section/cut_walker.h"
#include "section/slice.h"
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
    object what;
    bool colours;
};

// Every cell's section with volume, from a walk over all cells through the
// transform that quorvel builds (the first one after srand(1), as in a run),
// held whole.
section whole_mesh(const object& what, const cut& where) {
    const std::unique_ptr<cell_source> source = what.cells();
    cut_walker walker(*source);
    std::srand(1);
    walker.start(slice_transform(where));
    section s;
    while (walker.next())
        if (walker.crossed())
            s.add(walker.cell_number(), walker.info().texture,
                  what.colour_index(walker.info().centre), walker.polyhedron());
    return s;
}

} // namespace

TEST(no_scene, mesh_files_are_those_of_the_whole_mesh_with_or_without_the_scene) {
    const cut where{{0, 0, 0.2, 0.5}, {1, 2, 3, 4}};
    const std::vector<std::string> cut_args = {"--", "0,0,0.2,0.5", "1,2,3,4"};
    const object_case objects[] = {
        {{"-n", "5"}, object::packing(packing_kind::hypercubes, 5), false},
        {{"-p", "2", "-n", "4"}, object::packing(packing_kind::cells_24, 4), false},
        {{"-p", "4", "-n", "3", "-C"}, object::packing(packing_kind::sixteen_cells, 3), true},
        {{"-p", "3", "-n", "2"}, object::packing(packing_kind::pair, 2), false},
        {{"-P", "120-cell"}, object::polytope("120-cell"), false},
    };
    for (const object_case& c : objects) {
        const section mesh = whole_mesh(c.what, where);
        ASSERT_FALSE(mesh.shells.empty());
        for (const char* format : {"off", "obj", "stl", "glb"}) {
            SCOPED_TRACE(testing::PrintToString(c.args) + " " + format);
            temp_dir dir;
            const std::string expected = dir.file(std::string("held.") + format);
            write_mesh_file(expected, mesh, c.colours ? mesh_colours::cells : mesh_colours::classes);
            for (const bool no_scene : {false, true}) {
                const std::string name = std::string("s.") + format;
                std::vector<std::string> args = c.args;
                args.insert(args.end(), {"-S", name});
                if (no_scene)
                    args.push_back("-N");
                else
                    args.insert(args.end(), {"-o", "s.pov"});
                args.insert(args.end(), cut_args.begin(), cut_args.end());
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
