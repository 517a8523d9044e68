// Whole runs with -b, -R, -E and -C: bounded solids whose boxes hold what the
// renderer draws, scenes otherwise unchanged, and ranges worked out by hand.

#include "support/run_program.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <regex>
#include <sys/stat.h>

using quorvel::test::run_program;
using quorvel::test::read_file;
using quorvel::test::temp_dir;

namespace {

using vec = std::array<double, 3>;

struct plane {
    vec n;
    double d;
};

// A solid of the scene as the renderer reads it.
struct solid {
    std::vector<plane> planes;
    bool bounded = false;
    vec low{}, high{};
};

std::vector<solid> solids_of(const std::string& scene) {
    std::vector<solid> solids;
    const std::regex plane_line(R"(^      plane \{ <([^,]+), ([^,]+), ([^>]+)>, ([^ ]+) \}$)");
    const std::regex box_line(
        R"(^      bounded_by \{ box \{ <([^,]+), ([^,]+), ([^>]+)>, <([^,]+), ([^,]+), ([^>]+)> \} \}$)");
    std::size_t at = 0;
    while ((at = scene.find("  intersection {\n", at)) != std::string::npos) {
        solid s;
        std::size_t end = scene.find("\n  }\n", at);
        std::size_t line_start = scene.find('\n', at) + 1;
        while (line_start < end + 1) {
            std::size_t line_end = scene.find('\n', line_start);
            const std::string line = scene.substr(line_start, line_end - line_start);
            std::smatch m;
            if (std::regex_match(line, m, plane_line)) {
                s.planes.push_back({{std::stod(m[1]), std::stod(m[2]), std::stod(m[3])}, std::stod(m[4])});
            } else if (std::regex_match(line, m, box_line)) {
                s.bounded = true;
                for (int i = 0; i < 3; i++) {
                    s.low[i] = std::stod(m[1 + i]);
                    s.high[i] = std::stod(m[4 + i]);
                }
            }
            line_start = line_end + 1;
        }
        solids.push_back(s);
        at = end;
    }
    return solids;
}

double dot(const vec& a, const vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
vec cross(const vec& a, const vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The corners of the intersection of the half-spaces n̂·x <= d (the
// renderer scales each normal to length 1; scale_distance divides d by the
// normal's length too), found as the points where three planes meet that
// lie inside all of them.
std::vector<vec> corners(const std::vector<plane>& written, bool scale_distance) {
    std::vector<plane> planes;
    for (const plane& p : written) {
        const double length = std::sqrt(dot(p.n, p.n));
        planes.push_back({{p.n[0] / length, p.n[1] / length, p.n[2] / length},
                          scale_distance ? p.d / length : p.d});
    }
    std::vector<vec> points;
    const std::size_t n = planes.size();
    for (std::size_t i = 0; i < n; i++)
        for (std::size_t j = i + 1; j < n; j++)
            for (std::size_t k = j + 1; k < n; k++) {
                const vec jk = cross(planes[j].n, planes[k].n);
                const double det = dot(planes[i].n, jk);
                if (std::fabs(det) < 1e-9)
                    continue;
                const vec ki = cross(planes[k].n, planes[i].n);
                const vec ij = cross(planes[i].n, planes[j].n);
                vec x;
                for (int a = 0; a < 3; a++)
                    x[a] = (planes[i].d * jk[a] + planes[j].d * ki[a] + planes[k].d * ij[a]) / det;
                bool inside = true;
                for (const plane& p : planes)
                    inside = inside && dot(p.n, x) <= p.d + 1e-9;
                if (inside)
                    points.push_back(x);
            }
    return points;
}

// The scene without its bounded_by lines.
std::string without_boxes(const std::string& scene) {
    return std::regex_replace(scene, std::regex("      bounded_by \\{[^\n]*\n"), "");
}

} // namespace

TEST(scene_options, bounded_solids_hold_what_is_drawn_and_change_nothing_else) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(-1, 1);
    int checked = 0;
    double widest = 0; // the largest margin beyond the drawn solid
    for (int trial = 0; trial < 8; trial++) {
        auto text = [&](double scale) {
            return std::to_string(scale * unit(random)) + "," + std::to_string(scale * unit(random)) +
                   "," + std::to_string(scale * unit(random)) + "," + std::to_string(scale * unit(random));
        };
        std::vector<std::string> args = {"-p", trial % 2 ? "2" : "1", "-n", trial < 4 ? "2" : "3"};
        if (trial % 3 == 0)
            args.push_back("-f");
        args.push_back("--");
        args.push_back(text(1));
        args.push_back(text(1));
        SCOPED_TRACE(testing::PrintToString(args));
        auto plain = run_program(args);
        args.insert(args.begin(), "-b");
        auto bounded = run_program(args);
        ASSERT_EQ(plain.status, 0);
        ASSERT_EQ(bounded.status, 0);
        EXPECT_EQ(bounded.err, "");
        EXPECT_EQ(without_boxes(bounded.out), plain.out);

        const std::vector<solid> solids = solids_of(bounded.out);
        EXPECT_FALSE(solids.empty());
        for (const solid& s : solids) {
            ASSERT_TRUE(s.bounded);
            for (bool scale_distance : {false, true}) {
                const std::vector<vec> points = corners(s.planes, scale_distance);
                ASSERT_GE(points.size(), 4u);
                vec low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
                for (const vec& p : points)
                    for (int a = 0; a < 3; a++) {
                        EXPECT_GE(p[a], s.low[a]);
                        EXPECT_LE(p[a], s.high[a]);
                        low[a] = std::min(low[a], p[a]);
                        high[a] = std::max(high[a], p[a]);
                    }
                for (int a = 0; a < 3; a++)
                    widest = std::max({widest, low[a] - s.low[a], s.high[a] - high[a]});
            }
            checked++;
        }
    }
    EXPECT_GT(checked, 50);
    // The margin is what the rounding needs, far below what a picture shows.
    EXPECT_LT(widest, 1e-3);
}

TEST(scene_options, without_volume_a_solid_keeps_the_box_of_its_section) {
    // The cell [-1, 1]^4 touches w = 1 with its cube facet, whose planes
    // are written exactly: the box is that cube.
    auto result = run_program({"-b", "-n", "1", "0,0,0,1"});
    ASSERT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("      texture { tx1 }\n"
                              "      bounded_by { box { <-1.000000001, -1.000000001, -1.000000001>, "
                              "<1.000000001, 1.000000001, 1.000000001> } }\n"),
              std::string::npos);
}

TEST(scene_options, range_of_the_sweep) {
    struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        // The hypercube [-1, 1]^4 along w.
        {{"-R", "-n", "1"}, "-1 1\n"},
        // [-3, 3]^4 along (1,1,1,1)/2: the corners ±(3,3,3,3) at ±6, and
        // from the point (1,1,1,1), 2 along the normal, at -8 and 4.
        {{"-R", "-n", "3", "0,0,0,0", "1,1,1,1"}, "-6 6\n"},
        {{"-R", "-n", "3", "1,1,1,1", "1,1,1,1"}, "-8 4\n"},
        // -f keeps only the point's w.
        {{"-R", "-f", "-n", "1", "5,5,5,0.5", "0,0,0,1"}, "-1.5 0.5\n"},
        // -1 - 0.1 and 1 - 0.1 as doubles, at 17 digits.
        {{"-R", "-n", "1", "0,0,0,0.1"}, "-1.1000000000000001 0.90000000000000002\n"},
        // The 24-cell around the origin reaches 2 along w; at width 2 the
        // cells around (±1, ±1, ±1, ±1) with an even number of 1s reach 3.
        {{"-R", "-p", "2", "-n", "1"}, "-2 2\n"},
        {{"-R", "-p", "2", "-n", "2"}, "-3 3\n"},
        // Widths far beyond what a scene could hold.
        {{"-R", "-n", "100000000"}, "-100000000 100000000\n"},
        // -t moves the point along the unit normal, so the range moves back:
        // 0.5 along (0,0,0,2)/2, and 2 along (1,1,1,1)/2 from -8 4.
        {{"-R", "-n", "1", "-t", "0.5", "0,0,0,0", "0,0,0,2"}, "-1.5 0.5\n"},
        {{"-R", "-n", "3", "-t", "2", "1,1,1,1", "1,1,1,1"}, "-10 2\n"},
        // With -f the w moves by t / u_w: 1 along (0,0,0,-1) is -1 in w,
        // where u·point is 1.
        {{"-R", "-f", "-n", "1", "-t", "1", "0,0,0,0", "0,0,0,-2"}, "-2 0\n"},
        // 16-cells of width 2 along (1,1,1,1)/2: the kept corner (2,2,2,2) at 4.
        {{"-R", "-p", "4", "-n", "2", "0,0,0,0", "1,1,1,1"}, "-4 4\n"},
        // The 600-cell's vertices reach 2 along each axis.
        {{"-R", "-P", "600-cell"}, "-2 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto result = run_program(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out);
    }
}

// A cut moved with -t is the cut through the moved point: the same scene.
TEST(scene_options, offset_moves_the_cut_along_the_normal) {
    struct {
        std::vector<std::string> moved, direct;
    } cases[] = {
        {{"-n", "2", "-t", "0.5", "0,0,0,0", "0,0,0,2"}, {"-n", "2", "0,0,0,0.5", "0,0,0,2"}},
        {{"-n", "2", "-t", "-1", "0,0,0,0", "0,-1,0,0"}, {"-n", "2", "0,1,0,0", "0,-1,0,0"}},
        {{"-f", "-n", "2", "-t", "1", "3,3,3,0", "0,0,0,2"}, {"-f", "-n", "2", "0,0,0,1", "0,0,0,2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.moved));
        auto moved = run_program(c.moved);
        auto direct = run_program(c.direct);
        EXPECT_EQ(moved.status, 0);
        EXPECT_EQ(moved.out, direct.out);
    }
    auto refused = run_program({"-f", "-t", "1", "0,0,0,0", "1,0,0,0"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "quorvel: error: option -t: with -f the cut moves only with the "
                           "point's w: the normal needs a w component\n");
    EXPECT_EQ(refused.out, "");
}

// The range goes where the scene would: to the -o file when there is one.
// -O and -S would get nothing from -R, so they are refused before anything
// is written.
TEST(scene_options, range_goes_to_the_output_file_and_refuses_off_and_mesh_files) {
    temp_dir dir;
    auto to_file = run_program({"-R", "-n", "1", "-o", dir.file("range.txt")});
    EXPECT_EQ(to_file.status, 0);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(read_file(dir.file("range.txt")), "-1 1\n");

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-R", "-n", "1", "-o", dir.file("scene.pov"), "-O", dir.file("cells.off")},
          {"-n", "1", "-S", dir.file("s.stl"), "-R"},
          {"--range", "--mesh", dir.file("s.obj")}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        auto refused = run_program(args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "quorvel: error: option -R: cannot be used with -O or -S\n");
    }
    struct stat st;
    for (const char* name : {"scene.pov", "cells.off", "s.stl", "s.obj", "s.mtl"})
        EXPECT_NE(stat(dir.file(name).c_str(), &st), 0) << name;
}

TEST(scene_options, edges_and_colours) {
    const std::vector<std::string> cut = {"-p", "2", "-n", "2", "0,0,0,0.5", "1,2,3,4"};
    auto plain = run_program(cut);
    std::vector<std::string> args = cut;
    args.insert(args.begin(), {"-E", "-C"});
    auto result = run_program(args);
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string& scene = result.out;
    // The declarations come once, right after the header.
    const std::size_t header_end = plain.out.find("union {\n") + 8;
    EXPECT_EQ(scene.substr(0, header_end), plain.out.substr(0, header_end));
    EXPECT_EQ(scene.compare(header_end, 42, "#ifndef(s_rad) #declare s_rad = 0.02; #end"), 0);
    for (const char* name : {"#declare s_rad =", "#declare stex =", "#declare c_fin =",
                             "#declare ctex0 =", "#declare ctex15 ="}) {
        EXPECT_NE(scene.find(name), std::string::npos) << name;
        EXPECT_EQ(scene.find(name), scene.rfind(name)) << name;
    }
    // Every solid takes a palette texture and, here where every cut cell
    // has volume, is followed by its edges; the rest is as before.
    const std::regex palette_texture("      texture \\{ ctex(\\d+) \\}\n");
    const std::regex class_texture("      texture \\{ tx\\d \\}\n");
    const std::size_t solids = solids_of(plain.out).size();
    ASSERT_GT(solids, 0u);
    EXPECT_EQ(std::distance(std::sregex_iterator(scene.begin(), scene.end(), palette_texture),
                            std::sregex_iterator()),
              static_cast<long>(solids));
    std::size_t edge_unions = 0;
    for (std::size_t at = scene.find("  union { // section edges\n"); at != std::string::npos;
         at = scene.find("  union { // section edges\n", at + 1))
        edge_unions++;
    EXPECT_EQ(edge_unions, solids);
    std::string stripped = std::regex_replace(scene, std::regex("  union \\{ // section edges\n(      [^\n]*\n)*  \\}\n"), "");
    stripped = std::regex_replace(stripped, std::regex("#ifndef\\((s_rad|stex|c_fin|ctex\\d+)\\)[^\n]*\n"), "");
    EXPECT_EQ(std::regex_replace(stripped, palette_texture, "      texture { tx }\n"),
              std::regex_replace(plain.out, class_texture, "      texture { tx }\n"));
}
