// Whole runs with -b, -R, -E and -C: bounded solids whose boxes hold what the
// renderer draws, scenes otherwise unchanged, and ranges worked out by hand.

#include "support/run_program.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <regex>
#include <sstream>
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
    const std::string unboxed = std::regex_replace(scene, std::regex("      bounded_by \\{[^\n]*\n"), "");
    const std::string undeclared =
        std::regex_replace(unboxed, std::regex("#declare qv_section_points = array [^}]*\\}\n"), "");
    return std::regex_replace(undeclared, std::regex("#declare qv_(section|cells)_[a-z]+ = [^\n]*\n"), "");
}

// The vector or number that the scene declares as name; empty when it does not.
std::vector<double> declared(const std::string& scene, const std::string& name) {
    std::smatch m;
    const std::regex line("\n#declare " + name + " = <?([^;>]+)>?;\n");
    if (!std::regex_search(scene, m, line))
        return {};
    std::vector<double> values;
    std::istringstream in(std::regex_replace(m[1].str(), std::regex(","), " "));
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

// The box of the scene's projected points (its array lines "   <x, y, z>").
std::pair<vec, vec> points_box(const std::string& scene) {
    vec low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    const std::regex point_line(R"(\n   <([^,]+), ([^,]+), ([^>]+)>)");
    for (auto it = std::sregex_iterator(scene.begin(), scene.end(), point_line); it != std::sregex_iterator(); ++it)
        for (int a = 0; a < 3; a++) {
            low[a] = std::min(low[a], std::stod((*it)[a + 1].str()));
            high[a] = std::max(high[a], std::stod((*it)[a + 1].str()));
        }
    return {low, high};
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
        // The declared boxes: the section's holds the solids' boxes and
        // touches each of its faces, the cells' is that of the points.
        vec union_low{1e300, 1e300, 1e300}, union_high{-1e300, -1e300, -1e300};
        for (const solid& s : solids)
            for (int a = 0; a < 3; a++) {
                union_low[a] = std::min(union_low[a], s.low[a]);
                union_high[a] = std::max(union_high[a], s.high[a]);
            }
        const auto [cells_low, cells_high] = points_box(bounded.out);
        const std::vector<double> section_min = declared(bounded.out, "qv_section_min"),
                                  section_max = declared(bounded.out, "qv_section_max"),
                                  cells_min = declared(bounded.out, "qv_cells_min"),
                                  cells_max = declared(bounded.out, "qv_cells_max");
        ASSERT_EQ(section_min.size(), 3u);
        ASSERT_EQ(section_max.size(), 3u);
        ASSERT_EQ(cells_min.size(), 3u);
        ASSERT_EQ(cells_max.size(), 3u);
        for (int a = 0; a < 3; a++) {
            EXPECT_NEAR(section_min[a], union_low[a], 1e-8);
            EXPECT_NEAR(section_max[a], union_high[a], 1e-8);
            EXPECT_NEAR(cells_min[a], cells_low[a], 1e-8);
            EXPECT_NEAR(cells_max[a], cells_high[a], 1e-8);
        }
        const double cells = std::pow(trial < 4 ? 2 : 3, 4);
        const std::vector<double> count = declared(bounded.out, "qv_cells_count"),
                                  edges = declared(bounded.out, "qv_cells_edges");
        ASSERT_EQ(count.size(), 1u);
        ASSERT_EQ(edges.size(), 1u);
        if (trial % 2 == 0) { // hypercubes: n^4 of them, 32 edges each
            EXPECT_EQ(count[0], cells);
            EXPECT_EQ(edges[0], 32.0 * cells);
        }
        // The section's hull: in any direction the declared points reach as
        // far as the corners of the solids do.
        std::vector<vec> hull;
        const std::size_t hull_at = bounded.out.find("#declare qv_section_points = array [");
        ASSERT_NE(hull_at, std::string::npos);
        const std::string hull_text = bounded.out.substr(hull_at, bounded.out.find('}', hull_at) - hull_at);
        const std::regex hull_line(R"(\n  <([^,]+), ([^,]+), ([^>]+)>)");
        for (auto it = std::sregex_iterator(hull_text.begin(), hull_text.end(), hull_line);
             it != std::sregex_iterator(); ++it)
            hull.push_back({std::stod((*it)[1].str()), std::stod((*it)[2].str()), std::stod((*it)[3].str())});
        ASSERT_GE(hull.size(), 4u);
        std::vector<vec> all_corners;
        for (const solid& s : solids)
            for (const vec& p : corners(s.planes, false))
                all_corners.push_back(p);
        for (int k = 0; k < 50; k++) {
            const vec d{unit(random), unit(random), unit(random)};
            const auto reach = [&](const std::vector<vec>& points) {
                double best = -1e300;
                for (const vec& p : points)
                    best = std::max(best, d[0] * p[0] + d[1] * p[1] + d[2] * p[2]);
                return best;
            };
            // The planes carry six digits, so the corners are good to about 1e-5.
            EXPECT_NEAR(reach(hull), reach(all_corners), 2e-5);
        }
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

TEST(scene_options, without_the_projected_cells_the_scene_keeps_the_rest) {
    // Each cell's arrays and shapes run from its "// Array of vertex
    // coordinates" comment to its "#end // (show_proj)" line; -X leaves out
    // exactly those, and with -b still declares the cells' box and counts.
    // (Found by hand: a regular expression over such long blocks overflows
    // the stack of std::regex.)
    const auto without_cells = [](std::string scene) {
        for (std::size_t at; (at = scene.find("// Array of vertex coordinates for hc")) != std::string::npos;) {
            const std::string end = "#end // (show_proj)\n\n";
            const std::size_t to = scene.find(end, at);
            if (to == std::string::npos)
                break;
            scene.erase(at, to + end.size() - at);
        }
        return scene;
    };
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-n", "2", "0,0,0,0.5", "1,2,3,4"},
             {"-E", "-C", "-p", "2", "-n", "2", "0,0,0,0.3", "1,1,0,2"},
             {"-P", "600-cell", "0,0,0,0.2", "1,2,3,4"},
             {"-n", "2", "0,0,0,50"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const auto plain = run_program(args);
        std::vector<std::string> with = args;
        with.insert(with.begin(), "-X");
        const auto bare = run_program(with);
        ASSERT_EQ(plain.status, 0);
        ASSERT_EQ(bare.status, 0);
        EXPECT_EQ(bare.out, without_cells(plain.out));
        EXPECT_EQ(bare.out.find("hc0"), std::string::npos);
        std::vector<std::string> long_form = args;
        long_form.insert(long_form.begin(), "--no-cells");
        EXPECT_EQ(run_program(long_form).out, bare.out);

        with.insert(with.begin(), "-b");
        const auto bare_bounded = run_program(with);
        with.erase(with.begin() + 1);
        const auto bounded = run_program(with);
        for (const char* name : {"qv_cells_min", "qv_cells_max", "qv_cells_count", "qv_cells_edges"})
            EXPECT_EQ(declared(bare_bounded.out, name), declared(bounded.out, name)) << name;
    }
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
