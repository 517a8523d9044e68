#include "message_buffer.h"

#include <cstdarg>
#include <cstdio>

namespace quorvel {

void set_message(char* buf, const char* format, ...) {
    if (!buf)
        return;
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(buf, msg_buf_size, format, args);
    va_end(args);
}

} // namespace quorvel
