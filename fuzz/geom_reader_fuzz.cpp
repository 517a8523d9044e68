// Fuzzes the geometry file reader on OFF text, its convex-hull variant and
// coordinate lists, read from memory. Every message must fit its buffer, an
// error must leave the geometry empty, and whatever reads successfully must
// come back as the same geometry once the OFF writer has written it.

#include "core/message_buffer.h"
#include "geom/geom_reader.h"
#include "geom/off_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

// The geometry as the OFF writer writes it, at 17 digits.
std::string off_text(const col_geom_v& geom) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&data, &size);
    if (!stream)
        std::abort();
    write_off_stream(stream, geom, 17);
    std::fclose(stream);
    std::string text(data, size);
    std::free(data);
    return text;
}

col_geom_v read_text(std::string text, char* msg) {
    std::FILE* stream = fmemopen(text.data(), text.size(), "r");
    if (!stream)
        std::abort();
    col_geom_v geom = read_geom(stream, msg);
    std::fclose(stream);
    return geom;
}

bool is_empty(const col_geom_v& g) {
    return g.verts().empty() && g.faces().empty() && g.edges().empty() &&
           g.vert_cols.empty() && g.face_cols.empty() && g.edge_cols.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);

    char msg[msg_buf_size + 1];
    msg[msg_buf_size] = 'X'; // a guard the reader must never write
    const col_geom_v geom = read_text(text, msg);
    if (msg[msg_buf_size] != 'X' || std::strlen(msg) >= msg_buf_size)
        std::abort();

    const bool read_whole = msg[0] == '\0' || std::strncmp(msg, "assuming file", 13) == 0;
    if (!read_whole && !is_empty(geom))
        std::abort();
    if (read_whole) {
        // Coordinates, faces and edges come back exactly; colours as the
        // writer keeps them (indices, RGB to six digits), so the text again.
        const std::string written = off_text(geom);
        const col_geom_v back = read_text(written, msg);
        if (msg[0] != '\0' || back.verts() != geom.verts() || back.faces() != geom.faces() ||
            back.edges() != geom.edges() || off_text(back) != written)
            std::abort();
    }

    std::vector<vector3> coords;
    std::string copy = text;
    std::FILE* stream = fmemopen(copy.data(), copy.size(), "r");
    if (!stream)
        return 0;
    read_coord_list(stream, coords);
    std::fclose(stream);

    std::vector<double> numbers;
    read_numbers(text.c_str(), numbers, msg);
    if (std::strlen(msg) >= msg_buf_size)
        std::abort();
    return 0;
}
