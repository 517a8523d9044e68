// Fuzzes the number readers of command-line values and file tokens: any text
// either reads or fails with one of the readers' messages, and a success
// always holds finite numbers.

#include "core/message_buffer.h"
#include "core/number_scan.h"
#include "core/value_readers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* s = text.c_str(); // stops at the first NUL, as an argument would
    char msg[msg_buf_size];

    vector4 v(1, 2, 3, 4);
    if (read_vector4(v, s, msg)) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) ||
            !std::isfinite(v.w))
            std::abort();
    } else if (std::strcmp(msg, "didn't find four numbers") != 0 &&
               std::strstr(msg, " number too large\n") == nullptr) {
        std::abort();
    }

    int i = 0;
    if (!read_int(s, i, msg) && std::strcmp(msg, "not an integer") != 0 &&
        std::strcmp(msg, "integer too large\n") != 0)
        std::abort();

    double d = 0;
    if (read_double(s, d, msg)) {
        if (!std::isfinite(d))
            std::abort();
    } else if (std::strcmp(msg, "not a number") != 0 &&
               std::strcmp(msg, "number too large\n") != 0) {
        std::abort();
    }
    return 0;
}
