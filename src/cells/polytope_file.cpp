#include "polytope_file.h"

#include "../core/message_buffer.h"
#include "../core/value_readers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorvel {

namespace {

// Strips the newline that some reader messages end with.
std::string message_line(const char* msg) {
    std::string text(msg);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

point_list_result read_polytope_points(std::string_view text) {
    point_list_result result;
    std::string line;
    int line_number = 0;
    char msg[msg_buf_size];
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        line.assign(text.substr(start, end - start));
        start = end + 1;
        line_number++;
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r\v\f") == std::string::npos)
            continue;
        vector4 point;
        // A NUL would end the text that the reader sees.
        const bool has_nul = line.find('\0') != std::string::npos;
        if (has_nul)
            set_message(msg, "didn't find four numbers");
        if (has_nul || !read_vector4(point, line.c_str(), msg)) {
            result.points.clear();
            result.error = "line " + std::to_string(line_number) + ": " + message_line(msg);
            return result;
        }
        result.points.push_back(point);
    }
    return result;
}

point_list_result read_polytope_file(const std::string& path) {
    point_list_result result;
    auto cannot_read = [&](int error_number) {
        result.points.clear();
        result.error = "could not read file '" + path + "': " + std::strerror(error_number);
        result.error_number = error_number;
        return result;
    };
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return cannot_read(errno);
    std::string text;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(file);
    const int error_number = errno;
    std::fclose(file);
    if (failed)
        return cannot_read(error_number);
    result = read_polytope_points(text);
    if (!result.error.empty())
        result.error = "file '" + path + "', " + result.error;
    return result;
}

polytope_result polytope_from_name_or_file(const std::string& name) {
    if (!builtin_polytope_vertices(name).empty())
        return builtin_polytope(name);
    point_list_result points = read_polytope_file(name);
    if (points.error_number == ENOENT)
        return {{}, "'" + name + "' is not a built-in polytope or a file"};
    if (!points.error.empty())
        return {{}, std::move(points.error), points.error_number};
    polytope_result hull = convex_hull_polytope(points.points);
    if (!hull.error.empty())
        hull.error = "file '" + name + "': " + hull.error;
    return hull;
}

} // namespace quorvel
