/*
 * Hands a callable a text_out over a growing memory stream and returns the bytes it wrote.
 */
#pragma once
// Collects what a text_out writes, in memory.

#include "core/text_out.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quorvel::test {

template <typename F>
std::string written(F&& write) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&data, &size);
    {
        text_out out(stream);
        write(out);
    }
    // Closing the stream, once the text_out is gone, makes data and size final.
    std::fclose(stream);
    std::string text(data, size);
    std::free(data);
    return text;
}

} // namespace quorvel::test
