/*
 * Compares the POV-Ray scene text made by the writers with the exact text expected, each piece
 * collected as a string through a text_out. The pieces lean on one another by name: the header
 * declares switches, textures and a macro, the cell arrays declare points and edges under the
 * cell's number, and the cell shapes loop over those arrays. Solids are intersections of planes,
 * and sections add edge cylinders and palette textures. A change to a declared name therefore has
 * to be made in every piece that uses it.
 */
#include "scene/pov_writer.h"
#include "support/capture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using quorvel::test::written;

// The #ifndef lines let a scene set its own values beforehand. The default of e_rad is computed
// from v_rad, 0.8 * 0.1 = 0.08, so v_rad has to be declared first. The last line leaves a union
// open, which the footer closes.
TEST(pov_writer, header_and_footer) {
    const std::string header = written([](text_out& out) { write_pov_header(out); });
    EXPECT_EQ(header.size(), 444u);
    EXPECT_EQ(header,
              "#macro v_not_equal(v1,v2)\n"
              "   ((v1.x!=v2.x) | (v1.y!=v2.y) | (v1.z!=v2.z))\n"
              "#end\n"
              "#ifndef(show_proj) #declare show_proj=1; #end\n"
              "#ifndef(show_slice) #declare show_slice=1; #end\n"
              "#ifndef(vtex) #declare vtex = texture{pigment{ colour <0.6, 0, 0.6> } } #end\n"
              "#ifndef(v_rad) #declare v_rad = 0.1; #end\n"
              "#ifndef(etex) #declare etex = texture{pigment{ colour <0, 0, 0.6> } } #end\n"
              "#ifndef(e_rad) #declare e_rad = 0.8*v_rad; #end\n"
              "\n"
              "//output of quorvel\n"
              "union {\n");
    EXPECT_EQ(written([](text_out& out) { write_pov_footer(out); }), "}\n\n");
}

TEST(pov_writer, cell_arrays) {
    edge_index edges;
    // One triangular face gives three edges, each with the lower index first: the closing side
    // from 2 to 0 is listed as {0, 2}.
    cell_edges({{{0, 1, 2}}}, edges);
    // Coordinates carry ten significant digits, so 1/3 is cut while 2e-17 stays and is not rounded
    // to zero.
    const std::vector<vector3> points = {{0.5, -0.25, 1}, {1.0 / 3, 0, 2e-17}, {-1.5, 2.75, 0}};
    EXPECT_EQ(written([&](text_out& out) { write_cell_arrays(out, 3, points, edges); }),
              "// Array of vertex coordinates for hc3\n"
              "#declare hc3_num_points = 3;\n"
              "#declare hc3_points = array [hc3_num_points] {\n"
              "   <0.5, -0.25, 1>,\n"
              "   <0.3333333333, 0, 2e-17>,\n"
              "   <-1.5, 2.75, 0>\n"
              "}\n"
              "\n"
              "// Array of edge indexes for hc3\n"
              "#declare hc3_num_edges = 3;\n"
              "#declare hc3_edges = array [hc3_num_edges][2] {\n"
              "  {0, 1},\n"
              "  {0, 2},\n"
              "  {1, 2}\n"
              "}\n"
              "\n");
}

TEST(pov_writer, cell_arrays_of_one_point_and_no_edges) {
    EXPECT_EQ(written([](text_out& out) {
                  // Negative zero keeps its sign, and 123456789.25 is cut to ten digits. With no
                  // edges the count of 0 is written without an array, and the edge loop of the
                  // cell shapes then has nothing to read.
                  write_cell_arrays(out, 12, {{-0.0, 123456789.25, 1e-5}}, edge_index{});
              }),
              "// Array of vertex coordinates for hc12\n"
              "#declare hc12_num_points = 1;\n"
              "#declare hc12_points = array [hc12_num_points] {\n"
              "   <-0, 123456789.2, 1e-05>\n"
              "}\n"
              "\n"
              "// Array of edge indexes for hc12\n"
              "#declare hc12_num_edges = 0;\n");
}

// The shapes are given just the cell number and reach the points and edges through the names built
// from it, so the scene needs the arrays of that cell first. The v_not_equal test leaves out edges
// whose two ends fall on the same point, as a cylinder needs a length.
TEST(pov_writer, cell_shapes) {
    EXPECT_EQ(
        written([](text_out& out) { write_cell_shapes(out, 7); }),
        "// Vertex spheres for hc7\n"
        "#if (show_proj)\n"
        "union {\n"
        "   #declare i=0;\n"
        "   #while (i<hc7_num_points)\n"
        "      sphere{ hc7_points[i] vert_rad texture{vtex}}\n"
        "      #declare i=i+1;\n"
        "      #end\n"
        "}\n"
        "\n"
        "// Edge cylinders for hc7\n"
        "union {\n"
        "   #declare i=0;\n"
        "   #while (i<hc7_num_edges)\n"
        "      #if( v_not_equal(hc7_points[hc7_edges[i][0]], hc7_points[hc7_edges[i][1]]) )\n"
        "         cylinder{ hc7_points[hc7_edges[i][0]] hc7_points[hc7_edges[i][1]] edge_rad"
        "             texture{etex}}\n"
        "         #end\n"
        "      #declare i=i+1;\n"
        "      #end\n"
        "}\n"
        "#end // (show_proj)\n"
        "\n");
    // A number of five digits must come through whole in the names.
    const std::string many = written([](text_out& out) { write_cell_shapes(out, 12345); });
    EXPECT_NE(many.find("#while (i<hc12345_num_points)"), std::string::npos);
}

TEST(pov_writer, solids) {
    // Each entry is a point on the plane and its normal. The distance written is their dot
    // product: (0, 0, -0.5) with (0, 0, -1) gives 0.5.
    const plane_list four = {{{0, 0, 0.5}, {0, 0, 1}},
                             {{0, 0, -0.5}, {0, 0, -1}},
                             {{0.5, 0, 0}, {1, 0, 0}},
                             {{-0.5, 0, 0}, {-1, 0, 0}}};
    EXPECT_EQ(written([&](text_out& out) { write_cell_solid(out, four, 2); }),
              "  intersection {\n"
              "      plane { <0, 0, 1>, 0.5 }\n"
              "      plane { <0, 0, -1>, 0.5 }\n"
              "      plane { <1, 0, 0>, 0.5 }\n"
              "      plane { <-1, 0, 0>, 0.5 }\n"
              "      texture { tx2 }\n"
              "  }\n");
    // A single plane cannot bound a solid, so the block is written but switched off with #if(0).
    // The distance is 1 * 0.6 + 2 * 0.8 = 2.2.
    EXPECT_EQ(written([](text_out& out) { write_cell_solid(out, {{{1, 2, 3}, {0.6, 0.8, 0}}}, 1); }),
              "#if(0) // not closed, only 1 planes\n"
              "  intersection {\n"
              "      plane { <0.6, 0.8, 0>, 2.2 }\n"
              "      texture { tx1 }\n"
              "  }\n"
              "#end // not closed, only 1 planes\n"
              "\n");
    EXPECT_EQ(written([](text_out& out) { write_cell_solid(out, {}, 2); }),
              "#if(0) // not closed, only 0 planes\n"
              "  intersection {\n"
              "      texture { tx2 }\n"
              "  }\n"
              "#end // not closed, only 0 planes\n"
              "\n");
    const double r = 1 / std::sqrt(2.0);
    // Two planes are enough for the block to stay active. Numbers here have six significant
    // digits: the first distance is (2/3 / r) * r, printed as 0.666667, and 1.5e6 turns to
    // exponent form.
    EXPECT_EQ(written([&](text_out& out) {
                  write_cell_solid(out, {{{0, 0, 2.0 / 3 / r}, {0, -r, r}}, {{1.5e6, 0, 0}, {1, 0, 0}}},
                                   1);
              }),
              "  intersection {\n"
              "      plane { <0, -0.707107, 0.707107>, 0.666667 }\n"
              "      plane { <1, 0, 0>, 1.5e+06 }\n"
              "      texture { tx1 }\n"
              "  }\n");
}

TEST(format_vector3, digits_choose_significant_or_fixed) {
    // The three values show how the modes differ: with 3 significant digits 10 stays 10, with 1 it
    // becomes 1e+01, and with -2 all three get two decimals.
    const vector3 v(1.0 / 3, -2, 10);
    struct {
        int digits;
        const char* text;
    } cases[] = {
        {10, "<0.3333333333, -2, 10>"}, {3, "<0.333, -2, 10>"}, {0, "<0, -2, 10>"},
        {-2, "<0.33, -2.00, 10.00>"},   {1, "<0.3, -2, 1e+01>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_vector3(v, c.digits), c.text) << c.digits;
    EXPECT_EQ(format_vector3({-0.0, 1e300, -1e-300}, 17),
              "<-0, 1.0000000000000001e+300, -1e-300>");
    // Fixed notation spells out 1e300 in full, so the length depends on the value and not just on
    // the digits asked for.
    EXPECT_EQ(format_vector3({1e300, 0, 0}, -1).size(), 315u); // 301 digits, ".0", two ", 0.0", "<>"
}

TEST(pov_writer, solid_styles) {
    const plane_list two = {{{0, 0, 0.5}, {0, 0, 1}}, {{0, 0, -0.5}, {0, 0, -1}}};
    solid_box box;
    box.min = vector3(-1, -0.5, -0.25);
    // The zero in z shows why a fixed amount is added to the relative one: 1e-9 of 0 would not
    // move the corner at all, and the 1e-12 does.
    box.max = vector3(1, 2, 0);
    box.bounded = true;
    solid_style style;
    // A palette entry of 0 or more, here 11, selects ctex11 in place of a numbered tx texture.
    style.palette_entry = 11;
    // The style holds a pointer, so box must outlive its use, and clearing box.bounded further
    // down takes effect without setting the style again.
    style.box = &box;
    // The corners move out by 1e-9 of their size and a little more, which
    // ten digits show.
    EXPECT_EQ(written([&](text_out& out) { write_cell_solid(out, two, style); }),
              "  intersection {\n"
              "      plane { <0, 0, 1>, 0.5 }\n"
              "      plane { <0, 0, -1>, 0.5 }\n"
              "      texture { ctex11 }\n"
              "      bounded_by { box { <-1.000000001, -0.5000000005, -0.2500000003>, "
              "<1.000000001, 2.000000002, 1e-12> } }\n"
              "  }\n");
    // An unbounded box and the default style change nothing.
    box.bounded = false;
    // With -1 the style falls back to its texture number, giving tx2 as in the overload that takes
    // the number directly.
    style.palette_entry = -1;
    style.texture = 2;
    EXPECT_EQ(written([&](text_out& out) { write_cell_solid(out, two, style); }),
              written([&](text_out& out) { write_cell_solid(out, two, 2); }));
}

TEST(pov_writer, section_declarations_and_edges) {
    // The first flag asks for the edge radius and texture, the second for the palette, and each
    // works without the other.
    EXPECT_EQ(written([](text_out& out) { write_section_declarations(out, false, false); }), "");
    EXPECT_EQ(written([](text_out& out) { write_section_declarations(out, true, false); }),
              "#ifndef(s_rad) #declare s_rad = 0.02; #end\n"
              "#ifndef(stex) #declare stex = texture{pigment{ colour <0.08, 0.08, 0.1> } } #end\n");
    const std::string palette =
        written([](text_out& out) { write_section_declarations(out, false, true); });
    // The nested find reaches the second line break, so the first two lines are compared. c_fin
    // comes first because the ctex declarations refer to it.
    EXPECT_EQ(palette.substr(0, palette.find('\n', palette.find('\n') + 1) + 1),
              "#ifndef(c_fin) #declare c_fin = finish{ ambient 0.12 diffuse 0.75 specular 0.25 "
              "roughness 0.02 } #end\n"
              "#ifndef(ctex0) #declare ctex0 = texture{pigment{ colour <0.9, 0.3, 0.24> } "
              "finish{ c_fin } } #end\n");
    EXPECT_NE(palette.find("#ifndef(ctex15) #declare ctex15 ="), std::string::npos);

    // A triangle with one side too short to draw.
    section_polyhedron section;
    // The side from vertex 1 to vertex 2 is 1e-7 long and is left out, while the other two are
    // about 1 long and are drawn.
    section.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1e-7, 0}};
    section.face_indices = {0, 1, 2};
    // Face k takes the indices from face_starts[k] up to face_starts[k + 1], so one face needs two
    // entries.
    section.face_starts = {0, 3};
    std::vector<std::array<int, 2>> edges;
    EXPECT_EQ(written([&](text_out& out) { write_section_edges(out, section, edges); }),
              "  union { // section edges\n"
              "      cylinder { <0, 0, 0>, <1, 0, 0>, s_rad }\n"
              "      cylinder { <0, 0, 0>, <1, 1e-07, 0>, s_rad }\n"
              "      texture { stex }\n"
              "  }\n");
    // The same edges vector is passed again, so anything the first call left in it must not show
    // in the output of an empty section.
    section.clear();
    EXPECT_EQ(written([&](text_out& out) { write_section_edges(out, section, edges); }), "");
}
