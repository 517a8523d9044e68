// Whole runs of the program, checked against scenes worked out by hand.

#include "support/run_program.h"
#include "support/scene_compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

using quorvel::test::compare_numeric_text;
using quorvel::test::read_file;
using quorvel::test::run_program;
using quorvel::test::temp_dir;

namespace {

// Runs the program with different arguments and checks its exit status, its error output and the
// POV-Ray scene it writes. Whole scenes are compared with stored golden files, read by this
// helper, or with text written in the test. Larger scenes are reduced to an outline of arrays,
// vertex shapes and solids, to a count of cutting planes, or to numbers pulled out by regular
// expressions. The numeric comparison is expected to return an empty string, so a mismatch shows
// its text in the failure message.
std::string data(const std::string& name) {
    return read_file(std::string(QUORVEL_TEST_DATA) + "/app/" + name);
}

// Each search resumes one character after the last hit, so overlapping matches count too: "aa"
// occurs twice in "aaa".
int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// The scene's pieces in order: "arrays N", "shapes N", "solid T".
std::vector<std::string> outline(const std::string& scene) {
    std::vector<std::string> pieces;
    // Exactly one of the three groups is set per match, which is how the loop tells the pieces
    // apart. Cell numbers may have several digits, but a texture number is a single digit.
    std::regex piece(R"(// Array of vertex coordinates for hc(\d+)|// Vertex spheres for hc(\d+)|texture \{ tx(\d) \})");
    for (std::sregex_iterator it(scene.begin(), scene.end(), piece), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (m[1].matched)
            pieces.push_back("arrays " + m[1].str());
        else if (m[2].matched)
            pieces.push_back("shapes " + m[2].str());
        else
            pieces.push_back("solid " + m[3].str());
    }
    return pieces;
}

} // namespace

// The first two cases share a golden file: a cut through the origin with normal (0, 0, 0, -3) must
// give the same scene as the defaults, so neither the length nor the sign of that normal may show
// in the output.
TEST(slice_run, single_cells_match_the_scenes_worked_by_hand) {
    struct {
        std::vector<std::string> args;
        const char* golden;
    } cases[] = {
        {{"-n", "1"}, "hypercube_n1.pov"},
        {{"-n", "1", "0,0,0,0", "0,0,0,-3"}, "hypercube_n1.pov"},
        {{"-p", "2", "-n", "1"}, "cell24_n1.pov"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto result = run_program(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(compare_numeric_text(result.out, data(c.golden)), "");
    }
}

// The loops repeat the program's cell order, x outermost and w fastest, so the counter runs from 0
// to 80. Cells centred at w = -2 or 2 reach only to w = -1 or 1, so they get arrays and shapes but
// no solid.
TEST(slice_run, default_packing_crosses_the_27_cells_at_w0) {
    auto result = run_program({});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> expected;
    int cell = 0;
    for (int x = -2; x <= 2; x += 2)
        for (int y = -2; y <= 2; y += 2)
            for (int z = -2; z <= 2; z += 2)
                for (int w = -2; w <= 2; w += 2, cell++) {
                    expected.push_back("arrays " + std::to_string(cell));
                    expected.push_back("shapes " + std::to_string(cell));
                    if (w == 0) {
                        // The texture follows x + y + z alone: (2, 2, 0) sums to 4 and takes
                        // texture 1, while (2, 2, 2) sums to 6 and takes texture 2.
                        int s = std::abs(x + y + z);
                        expected.push_back(s == 0 || s == 4 ? "solid 1" : "solid 2");
                    }
                }
    EXPECT_EQ(outline(result.out), expected);
    // Each crossed cell is cut into a cube with six sides; its two facets of constant w add no
    // plane.
    EXPECT_EQ(count_of(result.out, "plane {"), 27 * 6);
    EXPECT_EQ(result.out.compare(result.out.size() - 3, 3, "}\n\n"), 0);
}

TEST(slice_run, point_shifts_the_scene_unless_fixed) {
    auto shifted = run_program({"-n", "1", "1,2,3,0.5"});
    auto fixed = run_program({"-f", "-n", "1", "1,2,3,0.5"});
    ASSERT_EQ(shifted.status, 0);
    ASSERT_EQ(fixed.status, 0);
    // Vertices 0 and 1 differ only in w, so they project to the same point. Subtracting (1, 2, 3)
    // from (-1, -1, -1) gives (-2, -3, -4), and vertex 2, with z = 1, ends at z = -2.
    EXPECT_NE(shifted.out.find("   <-2, -3, -4>,\n   <-2, -3, -4>,\n   <-2, -3, -2>,"), std::string::npos);
    EXPECT_NE(fixed.out.find("   <-1, -1, -1>,\n   <-1, -1, -1>,\n   <-1, -1, 1>,"), std::string::npos);
    // Both cut the cell at w = 0.5: the six side planes, moved with the scene.
    auto solid = [](const std::string& scene) { return scene.substr(scene.find("  intersection")); };
    // The planes follow the facet order, with the two w facets skipped. A shift changes only the
    // distances: the side y = 1 moves to 1 - 2 = -1, and x = 1 moves to 0.
    EXPECT_EQ(compare_numeric_text(solid(shifted.out), "  intersection {\n"
                                                       "      plane { <-1, 0, 0>, 2 }\n"
                                                       "      plane { <0, -1, 0>, 3 }\n"
                                                       "      plane { <0, 1, 0>, -1 }\n"
                                                       "      plane { <0, 0, -1>, 4 }\n"
                                                       "      plane { <0, 0, 1>, -2 }\n"
                                                       "      plane { <1, 0, 0>, 0 }\n"
                                                       "      texture { tx1 }\n  }\n}\n\n"),
              "");
    EXPECT_EQ(compare_numeric_text(solid(fixed.out), "  intersection {\n"
                                                     "      plane { <-1, 0, 0>, 1 }\n"
                                                     "      plane { <0, -1, 0>, 1 }\n"
                                                     "      plane { <0, 1, 0>, 1 }\n"
                                                     "      plane { <0, 0, -1>, 1 }\n"
                                                     "      plane { <0, 0, 1>, 1 }\n"
                                                     "      plane { <1, 0, 0>, 1 }\n"
                                                     "      texture { tx1 }\n  }\n}\n\n"),
              "");
}

TEST(slice_run, cells_off_the_hyperplane_get_no_solid) {
    // w from 4 to 6, and a cell touching w = 0 from one side.
    auto away = run_program({"-n", "1", "0,0,0,-5"});
    EXPECT_EQ(away.status, 0);
    EXPECT_EQ(outline(away.out), (std::vector<std::string>{"arrays 0", "shapes 0"}));
    // The last 24 characters show that the scene closes straight after the vertex shapes, with no
    // empty intersection left behind.
    EXPECT_EQ(away.out.substr(away.out.size() - 24), "#end // (show_proj)\n\n}\n\n");

    // The cell now spans w from -2 to 0, so one whole facet lies in the cut. Contact from one side
    // still counts as crossed and yields the full cube.
    auto touching = run_program({"-n", "1", "0,0,0,1"});
    EXPECT_EQ(outline(touching.out),
              (std::vector<std::string>{"arrays 0", "shapes 0", "solid 1"}));
    EXPECT_EQ(count_of(touching.out, "plane {"), 6);
    EXPECT_EQ(touching.err, "");
}

TEST(slice_run, tilted_cut_of_one_hypercube_is_an_octahedron_of_eight_planes) {
    // The unit normal is (1/2, 1/2, 1/2, 1/2). A facet normal projected into the cut has length
    // √(1 - 1/4) = √3/2, which puts each plane at 1 / (√3/2) = 2/√3, about 1.1547.
    auto result = run_program({"-n", "1", "0,0,0,0", "1,1,1,1"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(count_of(result.out, "plane {"), 8);
    // Every facet x_i = ±1 lies at distance 1 / |(1/2)·(projected normal)|
    // from the centre; all eight distances agree.
    std::regex plane(R"(plane \{ <([^,]+), ([^,]+), ([^>]+)>, ([^ ]+) \})");
    int planes = 0;
    for (std::sregex_iterator it(result.out.begin(), result.out.end(), plane), end; it != end;
         ++it, planes++) {
        double nx = std::stod((*it)[1]), ny = std::stod((*it)[2]), nz = std::stod((*it)[3]);
        EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1, 1e-5);
        EXPECT_NEAR(std::stod((*it)[4]), 2 / std::sqrt(3.0), 1e-5);
    }
    // Without this count the loop would pass unnoticed if the pattern matched nothing.
    EXPECT_EQ(planes, 8);
}

TEST(slice_run, two_cell_arrangement) {
    // The width of 9 has no effect on this arrangement, which keeps two cells. Both take texture
    // 1.
    auto result = run_program({"-p", "3", "-n", "9"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(outline(result.out), (std::vector<std::string>{"arrays 0", "shapes 0", "solid 1",
                                                             "arrays 1", "shapes 1", "solid 1"}));
    // Cell 1's vertex 23, built at (2, 0, 0, 0), turned to (√2, √2, 0, 0).
    std::size_t points = result.out.find("#declare hc1_points");
    // The copy needs a name because the regex iterator keeps iterators into the string. Reading
    // stops after 24 triples, which are the cell's vertices, so vertex 23 is the last one read.
    std::string cell1 = result.out.substr(points);
    std::regex point(R"(<([^,]+), ([^,]+), ([^>]+)>)");
    std::vector<std::array<double, 3>> coords;
    for (std::sregex_iterator it(cell1.begin(), cell1.end(), point), end;
         it != end && coords.size() < 24; ++it)
        coords.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
    ASSERT_EQ(coords.size(), 24u);
    EXPECT_NEAR(coords[23][0], std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(coords[23][1], std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(coords[23][2], 0, 1e-9);
}

TEST(slice_run, scene_file_holds_what_standard_output_would) {
    temp_dir dir;
    // Width 2 with an oblique normal and an off-centre point gives a scene of many cells, so the
    // two outputs are compared on more than one trivial solid.
    auto to_stdout = run_program({"-n", "2", "0,0,0,0.25", "1,2,3,4"});
    auto to_file = run_program({"-n", "2", "-o", dir.file("scene.pov"), "0,0,0,0.25", "1,2,3,4"});
    EXPECT_EQ(to_file.status, 0);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(to_file.err, "");
    EXPECT_EQ(compare_numeric_text(read_file(dir.file("scene.pov")), to_stdout.out), "");
}
