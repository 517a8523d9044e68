// The -O file: the projected cells as one OFF polyhedron, written after the
// scene is complete.

#include "support/run_program.h"

#include <gtest/gtest.h>

#include <sstream>

using quorvel::test::read_file;
using quorvel::test::run_program;
using quorvel::test::temp_dir;

namespace {

// Splits at newlines and drops them; a final newline adds no empty entry, so the line counts below
// are exact.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(off_output, one_hypercube) {
    temp_dir dir;
    auto result = run_program({"-n", "1", "-O", dir.file("cells.off")});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const auto lines = lines_of(read_file(dir.file("cells.off")));
    // Header, counts line, 16 vertices, then 8 cubic facets of 6 squares each. A square shared by
    // two facets is listed twice, hence 48 and not 24.
    ASSERT_EQ(lines.size(), 2u + 16 + 48);
    EXPECT_EQ(lines[0], "OFF");
    EXPECT_EQ(lines[1], "16 48 0");
    // The identity frame: vertex v has the x, y, z of its bits.
    EXPECT_EQ(lines[2], "-1 -1 -1");
    // Vertex v is at lines[2 + v]. Vertex 1 differs from vertex 0 only in w, the lowest bit, so
    // both project to the same point; vertex 2 sets the next bit, z.
    EXPECT_EQ(lines[3], "-1 -1 -1");
    EXPECT_EQ(lines[4], "-1 -1 1");
    EXPECT_EQ(lines[17], "1 1 1");
    // Facet 0's squares, then facet 1's: every polygon of every facet.
    EXPECT_EQ(lines[18], "4 0 1 3 2");
    EXPECT_EQ(lines[19], "4 5 1 3 7");
    EXPECT_EQ(lines[24], "4 0 8 10 2");
    EXPECT_EQ(lines[65], "4 11 9 13 15");
}

TEST(off_output, two_cell_arrangement_counts_and_shifted_indices) {
    temp_dir dir;
    auto result = run_program({"-p", "3", "-O", dir.file("pair.off"), "-o", dir.file("s.pov")});
    ASSERT_EQ(result.status, 0);
    const auto lines = lines_of(read_file(dir.file("pair.off")));
    // Two cells, each with 24 vertices and 192 triangles.
    ASSERT_EQ(lines.size(), 2u + 48 + 384);
    EXPECT_EQ(lines[1], "48 384 0");
    EXPECT_EQ(lines[2 + 48], "3 0 1 22");
    for (int face = 0; face < 384; face++) {
        std::istringstream line(lines[2 + 48 + face]);
        int n;
        line >> n;
        EXPECT_EQ(n, 3);
        for (int index; line >> index;) {
            // Indices count through the whole file: the second cell's must be raised by the
            // first's 24 vertices, or its faces would join the wrong points.
            if (face < 192) {
                EXPECT_LT(index, 24) << face;
            } else {
                EXPECT_GE(index, 24) << face;
                EXPECT_LT(index, 48) << face;
            }
        }
    }
    // Vertex 23 of the turned cell, built at (2, 0, 0, 0), at 17 digits.
    EXPECT_EQ(lines[2 + 24 + 23].substr(0, 8), "1.414213");
}

TEST(off_output, failures_come_after_the_complete_scene) {
    temp_dir dir;
    // Without -o the scene goes to standard output, which gives the length of a complete one.
    auto reference = run_program({"-n", "2"});
    struct {
        std::string off;
        std::string err;
    } cases[] = {
        {dir.file("missing/cells.off"),
         "quorvel: error: could not output file '" + dir.file("missing/cells.off") + "'\n"},
        {"/dev/full", "quorvel: error: could not write output file '/dev/full'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.off);
        auto result = run_program({"-n", "2", "-o", dir.file("scene.pov"), "-O", c.off});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(read_file(dir.file("scene.pov")).size(), reference.out.size());
    }
}

TEST(off_output, long_names_are_cut_to_the_message_buffer) {
    temp_dir dir;
    const std::string name = dir.file("missing/") + std::string(600, 'x');
    auto result = run_program({"-n", "1", "-O", name});
    EXPECT_EQ(result.status, 1);
    // The 600 x's put the cut inside the name, so the closing quote is lost too. The limit of 255
    // characters covers the message without its "quorvel: error: " prefix and newline.
    const std::string expected = ("could not output file '" + name).substr(0, 255);
    EXPECT_EQ(result.err, "quorvel: error: " + expected + "\n");
}
