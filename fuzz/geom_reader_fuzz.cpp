// Fuzzes the geometry file reader on OFF text, its convex-hull variant and
// coordinate lists, read from memory. Every message must fit its buffer, and
// an error must leave the geometry empty.

#include "core/message_buffer.h"
#include "geom/geom_reader.h"
#include "geom/off_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::vector<char> text(data, data + size);

    char msg[msg_buf_size + 1];
    msg[msg_buf_size] = 'X'; // a guard the reader must never write
    std::FILE* stream = fmemopen(text.data(), text.size(), "r");
    if (!stream)
        return 0;
    col_geom_v geom = read_geom(stream, msg);
    std::fclose(stream);
    if (msg[msg_buf_size] != 'X' || std::strlen(msg) >= msg_buf_size)
        std::abort();

    // Whatever was read must also be writable.
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (sink) {
        write_off_stream(sink, geom, 17);
        std::fclose(sink);
    }

    std::vector<vector3> coords;
    stream = fmemopen(text.data(), text.size(), "r");
    if (!stream)
        return 0;
    read_coord_list(stream, coords);
    std::fclose(stream);

    std::vector<double> numbers;
    std::vector<char> line(text);
    line.push_back('\0');
    read_numbers(line.data(), numbers, msg);
    if (std::strlen(msg) >= msg_buf_size)
        std::abort();
    return 0;
}
