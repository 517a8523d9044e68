/*
 * Checks the OFF text that the geometry writers produce, byte for byte, and how they report
 * failure. Text written to a stream is collected in memory, while the writers that take a name go
 * to a temporary directory, to /dev/full or, for an empty name, to a redirected standard output.
 * The text runs from header to counts to vertices to faces. Failures come back as false with a
 * message in the caller's buffer.
 */
#include "core/message_buffer.h"
#include "geom/col_geom.h"
#include "geom/off_writer.h"
#include "support/redirect.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace quorvel;
using quorvel::test::read_file;
using quorvel::test::temp_dir;

namespace {

// What write puts on a stream, collected in memory.
std::string on_stream(const std::function<void(std::FILE*)>& write) {
    // open_memstream sets data and size when the stream is flushed or closed, so the string is
    // built after fclose. The buffer belongs to the caller, hence the free.
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&data, &size);
    write(stream);
    std::fclose(stream);
    std::string text(data, size);
    std::free(data);
    return text;
}

// Runs write with standard output sent to the file at path, and returns its result.
bool with_stdout_to(const std::string& path, const std::function<bool()>& write) {
    // A named local keeps the redirect alive until write has returned its result.
    test::fd_redirect redirect(1, path, O_WRONLY | O_CREAT | O_TRUNC);
    return write();
}

// The coordinates are exact in binary, so they print short even with 17 digits.
geom_v triangle() {
    geom_v g;
    g.verts() = {{0, 0, 0}, {1, 0, 0}, {0, 0.5, 0.25}};
    g.faces() = {{0, 1, 2}};
    return g;
}

} // namespace

TEST(off_writer, writes_a_file_of_one_triangle) {
    temp_dir dir;
    const std::string path = dir.file("triangle.off");
    // The filler text shows that a successful write leaves the message buffer alone.
    char msg[msg_buf_size] = "untouched";
    ASSERT_TRUE(write_off_file(path, triangle(), msg, 17));
    EXPECT_EQ(read_file(path), "OFF\n"
                               "3 1 0\n"
                               "0 0 0\n"
                               "1 0 0\n"
                               "0 0.5 0.25\n"
                               "3 0 1 2\n");
    EXPECT_STREQ(msg, "untouched");
}

TEST(off_writer, coordinates_follow_the_digits) {
    geom_v g;
    g.verts() = {{0.1, -2, 1.0 / 3}};
    // A positive count means significant digits, a negative one that many fixed decimals. Zero
    // means fixed with no decimals, so 0.1 becomes 0.
    const struct {
        int digits;
        const char* line;
    } cases[] = {
        {17, "0.10000000000000001 -2 0.33333333333333331\n"},
        {6, "0.1 -2 0.333333\n"},
        {-3, "0.100 -2.000 0.333\n"},
        {0, "0 -2 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(on_stream([&](std::FILE* s) { write_off_vertices(s, g, c.digits); }),
                  c.line);
    }
}

TEST(off_writer, empty_geometry_gives_the_two_header_lines) {
    EXPECT_EQ(on_stream([](std::FILE* s) { write_off_stream(s, geom_v(), 17); }),
              "OFF\n0 0 0\n");
    EXPECT_EQ(on_stream([](std::FILE* s) { write_off_list(s, {}, 17); }), "OFF\n0 0 0\n");
}

// The three vertices of first shift the faces of second by 3, so {0, 1, 2} is written as 3 4 5.
// The null entry adds nothing to counts or shift, and the empty face still counts and gives a line
// with just 0.
TEST(off_writer, a_list_is_numbered_across_its_geometries) {
    geom_v first;
    first.verts() = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    first.faces() = {{0, 1, 2}, {}};
    first.edges() = {{0, 1}, {1, 2}, {0, 2}, {0, 0}, {7}}; // counted, never written
    geom_v second;
    second.verts() = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}};
    second.faces() = {{0, 1, 2}};
    const std::string text = on_stream([&](std::FILE* s) {
        write_off_list(s, {&first, nullptr, &second}, 6);
    });
    EXPECT_EQ(text, "OFF\n"
                    "7 3 5\n"
                    "0 0 0\n1 0 0\n2 0 0\n"
                    "0 1 0\n1 1 0\n2 1 0\n3 1 0\n"
                    "3 0 1 2\n"
                    "0\n"
                    "3 3 4 5\n");
    // Indices are shifted as stored, not checked against the vertices.
    EXPECT_EQ(on_stream([&](std::FILE* s) { write_off_faces(s, second, 10); }),
              "3 10 11 12\n");
    // With a shift of 0 even -1 and 9 come out unchanged.
    geom_v out_of_range;
    out_of_range.faces() = {{-1, 9}};
    EXPECT_EQ(on_stream([&](std::FILE* s) { write_off_faces(s, out_of_range, 0); }),
              "2 -1 9\n");
}

TEST(off_writer, coloured_geometry_gets_colour_columns) {
    col_geom_v g;
    g.verts() = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    g.faces() = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}};
    g.edges() = {{0, 1}};
    // An index colour adds one column and an RGB colour three. Vertex 2, with a component above 1,
    // gets the same bare line as vertex 3, which has no entry.
    g.vert_cols = {{0, {0.5, 1, 0}}, {1, index_col(3)}, {2, {1.2, 0, 0}}};
    // Neither the unset colour of face 2 nor index 0 of face 3 adds a column.
    g.face_cols = {
        {0, index_col(7)}, {1, {0.25, 0.5, 1}}, {2, col_val()}, {3, index_col(0)}};
    // The edge shows up in the counts line alone, and its colour nowhere.
    g.edge_cols = {{0, {1, 0, 0}}};
    const std::string text = on_stream([&](std::FILE* s) { write_off_stream(s, g, 17); });
    EXPECT_EQ(text, "OFF\n"
                    "4 4 1\n"
                    "0 0 0 0.5 1 0\n"
                    "1 0 0 3\n"
                    "0 1 0\n"
                    "0 0 1\n"
                    "3 0 1 2 7\n"
                    "3 0 1 3 0.25 0.5 1\n"
                    "3 1 2 3\n"
                    "3 0 2 3\n");
    // The colour values are printed with six significant digits.
    col_geom_v fine;
    // Two digits are asked for the coordinates, yet the colour still prints as 0.333333.
    fine.verts() = {{0, 0, 0}};
    fine.vert_cols = {{0, {1.0 / 3, 0, 1}}};
    EXPECT_EQ(on_stream([&](std::FILE* s) { write_off_vertices(s, fine, 2); }),
              "0 0 0 0.333333 0 1\n");
}

TEST(off_writer, reports_a_file_that_cannot_be_opened) {
    temp_dir dir;
    char msg[msg_buf_size] = "";
    // The directory "missing" is not created, so opening the file fails.
    const std::string path = dir.file("missing/x.off");
    EXPECT_FALSE(write_off_file(path, triangle(), msg, 17));
    EXPECT_EQ(std::string(msg), "could not output file '" + path + "'");
    // A null message buffer is allowed: the failure is then told by the result alone.
    EXPECT_FALSE(write_off_list_file(path, {}, nullptr, 17));

    // The message is cut to fit the buffer, whatever the length of the name.
    const std::string long_path = dir.file(std::string(400, 'n') + "/x.off");
    // The eight extra bytes catch an overrun. A length of msg_buf_size - 1 puts the terminator in
    // the last byte of the buffer proper, and the '#' after it must survive.
    char guarded[msg_buf_size + 8];
    std::memset(guarded, '#', sizeof guarded);
    EXPECT_FALSE(write_off_file(long_path, triangle(), guarded, 17));
    EXPECT_EQ(std::strlen(guarded), msg_buf_size - 1);
    EXPECT_EQ(std::string(guarded, 23), "could not output file '");
    EXPECT_EQ(guarded[msg_buf_size], '#');
}

TEST(off_writer, reports_a_failed_write) {
    char msg[msg_buf_size] = "";
    // On Linux /dev/full opens normally but refuses the data with a no-space error, so the message
    // differs from the one for a failed open.
    EXPECT_FALSE(write_off_file("/dev/full", triangle(), msg, 17));
    EXPECT_STREQ(msg, "could not write output file '/dev/full'");

    // A small text fails only when the stream is flushed or closed; a large
    // one already while it is written.
    geom_v large;
    // Each vertex line takes 60 bytes at 17 digits, about 6 MB in all, far more than a stream
    // buffers.
    large.verts().assign(100000, vector3(0.1, 0.2, 0.3));
    EXPECT_FALSE(write_off_list_file("/dev/full", {&large}, msg, 17));
    EXPECT_STREQ(msg, "could not write output file '/dev/full'");
}

TEST(off_writer, empty_file_name_writes_to_standard_output) {
    temp_dir dir;
    const std::string path = dir.file("stdout");
    char msg[msg_buf_size] = "";
    const bool written = with_stdout_to(path, [&] {
        const bool result = write_off_file("", triangle(), msg, 17);
        // Standard output is still open for what follows.
        std::fputs("after\n", stdout);
        return result;
    });
    EXPECT_TRUE(written);
    EXPECT_EQ(read_file(path), "OFF\n3 1 0\n0 0 0\n1 0 0\n0 0.5 0.25\n3 0 1 2\nafter\n");

    // The text is short enough to sit in the buffer of stdout, so the writer has to flush before
    // it returns to see this failure.
    EXPECT_FALSE(with_stdout_to("/dev/full",
                                [&] { return write_off_file("", triangle(), msg, 17); }));
    EXPECT_STREQ(msg, "could not write to standard output");
}
