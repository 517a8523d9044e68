#include "geom_reader.h"

#include "../core/message_buffer.h"
#include "../core/number_scan.h"
#include "../core/value_readers.h"
#include "face_edges.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace quorvel {

namespace {

// Reads a stream line by line into one buffer that grows to the longest line.
// A line keeps its newline; carriage returns before it (or before the end of
// the stream) are white space at the end of the line and are dropped. Reading
// stops at a read error and at a NUL byte, with nothing read past the piece
// of line that holds it.
class line_reader {
  public:
    explicit line_reader(std::FILE* stream) : stream_(stream) {}

    // The next line; false at the end of the stream, a read error or a NUL.
    bool next() {
        if (nul_) return false;
        // fgets writes the characters it reads and one terminator. The buffer
        // holds no zero before each call, so a second zero after the string
        // shows that a NUL was read.
        std::memset(text_.data(), filler, dirty_);
        std::size_t length = 0;
        for (;;) {
            char* piece = text_.data() + length;
            const std::size_t room = std::min<std::size_t>(text_.size() - length, INT_MAX);
            if (!std::fgets(piece, static_cast<int>(room), stream_)) break;
            const std::size_t got = std::strlen(piece);
            length += got;
            if (got > 0 && piece[got - 1] == '\n') break;
            if (got < room - 1) { // the end of the stream, or a NUL
                nul_ = std::memchr(piece + got + 1, '\0', room - got - 1) != nullptr;
                break;
            }
            if (length + 1 == text_.size()) text_.resize(2 * text_.size(), filler);
        }
        dirty_ = length + 1;
        if (nul_) {
            number_++; // the line that holds the NUL
            return false;
        }
        if (length == 0 || std::ferror(stream_)) return false;
        number_++;
        const std::size_t end = text_[length - 1] == '\n' ? length - 1 : length;
        std::size_t start = end;
        while (start > 0 && text_[start - 1] == '\r')
            start--;
        if (start < end) { // the carriage returns go, the newline stays
            if (end < length) text_[start++] = '\n';
            text_[start] = '\0';
        }
        return true;
    }
    char* text() { return text_.data(); }
    long long number() const { return number_; }

    // After next() gave false: true, with the message, when reading stopped
    // at a fault rather than at the end of the stream.
    bool fault(char* errmsg) const {
        if (std::ferror(stream_)) {
            set_message(errmsg, "read error");
            return true;
        }
        if (nul_) {
            set_message(errmsg, "line %lld: NUL byte in line", number_);
            return true;
        }
        return false;
    }
    bool found_nul() const { return nul_; }

  private:
    std::FILE* stream_;
    static constexpr char filler = ' ';
    std::vector<char> text_ = std::vector<char>(256, filler);
    std::size_t dirty_ = 0; // the part of text_ that the last line may have used
    long long number_ = 0;
    bool nul_ = false;
};

std::string_view first_word(const char* line) {
    while (is_space(*line))
        line++;
    const char* end = line;
    while (*end && !is_space(*end))
        end++;
    return {line, static_cast<std::size_t>(end - line)};
}

// How many of the numbers "%d %d" finds at the start of text.
int scan_two_ints(const char* text, int& first, int& second) {
    const char* rest = scan_int(text, first);
    if (!rest) return 0;
    return scan_int(rest, second) ? 2 : 1;
}

// Stores the colour of a new element, false when the numbers form none.
bool store_col(col_map& cols, std::size_t count, const col_val& c) {
    if (!c.is_rgb() && !c.is_index()) return false;
    set_col(cols, static_cast<int>(count) - 1, c);
    return true;
}

// read_numbers on text, whose tokens are ended in place as the reading goes.
int split_numbers(char* text, std::vector<double>& numbers, char* errmsg) {
    numbers.clear();
    char* token = text;
    auto ends_first = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    while (*token && ends_first(*token))
        token++;
    if (*token == '\0') {
        clear_message(errmsg);
        return 0;
    }
    char* end = token;
    while (*end && !ends_first(*end))
        end++;

    for (int place = 1;; place++) {
        char* rest = *end ? end + 1 : end;
        *end = '\0';
        double value;
        char detail[msg_buf_size];
        if (!read_double(token, value, detail)) {
            const std::size_t length = std::strlen(token);
            if (length > 0 && token[length - 1] == '\n') token[length - 1] = '\0';
            set_message(errmsg, "value %d '%s': %s", place, token, detail);
            numbers.clear();
            return 0;
        }
        numbers.push_back(value);

        token = rest;
        while (*token == ' ')
            token++;
        if (*token == '\0' || *token == '\t' || *token == '\n') break;
        end = token;
        while (*end && *end != ' ')
            end++;
    }
    clear_message(errmsg);
    return static_cast<int>(numbers.size());
}

// Parses one data line of an OFF body into geom; false with a message.
bool read_data_line(col_geom_v& geom, const std::vector<double>& numbers, bool is_vertex,
                    long long line, char* errmsg) {
    const std::size_t count = numbers.size();
    if (is_vertex) {
        if (count < 3) {
            set_message(errmsg, "line %lld: didn't find enough coordinates for a vertex",
                        line);
            return false;
        }
        geom.verts().emplace_back(numbers[0], numbers[1], numbers[2]);
        if (!store_col(geom.vert_cols, geom.verts().size(), trailing_col(numbers, 3))) {
            set_message(errmsg, "line %lld: invalid colour", line);
            return false;
        }
        return true;
    }

    // A negative count, taken as unsigned, is never smaller than the count.
    const int n = truncate_to_int(numbers[0]);
    if (static_cast<unsigned>(n) >= count) {
        set_message(errmsg, "line %lld: didn't find enough vertices in a face", line);
        return false;
    }
    // The vertex block is complete when the faces begin.
    const std::size_t vertex_count = geom.verts().size();
    std::vector<int> face(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++) {
        face[i] = truncate_to_int(numbers[i + 1]);
        if (static_cast<unsigned>(face[i]) >= vertex_count) {
            set_message(errmsg, "line %lld: vertex index %d out of range", line, face[i]);
            return false;
        }
    }
    geom.faces().push_back(std::move(face));
    if (!store_col(geom.face_cols, geom.faces().size(), trailing_col(numbers, n + 1))) {
        set_message(errmsg, "line %lld: invalid colour", line);
        return false;
    }
    return true;
}

// The vertex and face lines after the counts line, then the edges.
col_geom_v read_off_body(line_reader& lines, char* errmsg) {
    int vertex_count = 0;
    int face_count = 0;
    int found = 0;
    while (lines.next()) {
        if (!first_word(lines.text()).empty()) {
            found = scan_two_ints(lines.text(), vertex_count, face_count);
            break;
        }
    }
    if (lines.fault(errmsg)) return {};
    if (found < 2) {
        set_message(errmsg, "line %lld: didn't find face and vertex counts",
                    lines.number());
        return {};
    }

    col_geom_v geom;
    std::vector<double> numbers;
    char detail[msg_buf_size];
    long long data_lines = 0;
    const long long face_end = static_cast<long long>(vertex_count) + face_count;
    while (lines.next()) {
        if (split_numbers(lines.text(), numbers, detail) == 0) {
            if (detail[0] == '\0') continue;
            set_message(errmsg, "line %lld: %s", lines.number(), detail);
            return {};
        }
        data_lines++;
        if (data_lines > face_end) {
            set_message(errmsg, "line %lld: data at end of file", lines.number());
            return {};
        }
        if (!read_data_line(geom, numbers, data_lines <= vertex_count, lines.number(),
                            errmsg))
            return {};
    }
    if (lines.fault(errmsg)) return {};
    // A file must hold every element its counts announce.
    const auto vertices_read = static_cast<long long>(geom.verts().size());
    const auto faces_read = static_cast<long long>(geom.faces().size());
    if (vertices_read < vertex_count) {
        set_message(errmsg, "line %lld: file ended after %lld of %d vertices",
                    lines.number(), vertices_read, vertex_count);
        return {};
    }
    if (faces_read < face_count) {
        set_message(errmsg, "line %lld: file ended after %lld of %d faces", lines.number(),
                    faces_read, face_count);
        return {};
    }
    add_face_edges(geom);
    return geom;
}

// Counts the leading numbers of text (white space already made spaces), at
// most four, as "%lf %lf %lf %lf" finds them.
int scan_coordinates(const char* text, double values[4]) {
    int found = 0;
    while (found < 4) {
        while (*text == ' ')
            text++;
        const char* end = scan_decimal(text, values[found]);
        if (!end) break;
        text = end;
        found++;
    }
    return found;
}

void read_coord_line(char* text, std::vector<vector3>& verts) {
    for (char* p = text; *p; p++)
        if (*p == ',' || is_space(*p)) *p = ' ';
    double values[4];
    // An overflowing literal is no coordinate, just as the word inf is none.
    if (scan_coordinates(text, values) == 3 && std::isfinite(values[0]) &&
        std::isfinite(values[1]) && std::isfinite(values[2]))
        verts.emplace_back(values[0], values[1], values[2]);
}

void read_coord_lines(line_reader& lines, std::vector<vector3>& verts) {
    while (lines.next())
        read_coord_line(lines.text(), verts);
}

const char* input_name(const std::string& file_name) {
    return file_name.empty() ? "stdin" : file_name.c_str();
}

} // namespace

col_geom_v read_geom(std::FILE* stream, char* errmsg) {
    clear_message(errmsg);
    line_reader lines(stream);
    std::string_view word;
    while (lines.next()) {
        word = first_word(lines.text());
        if (!word.empty()) break;
    }
    if (lines.fault(errmsg)) return {};

    if (word.find("OFF") != std::string_view::npos)
        return read_off_body(lines, errmsg);
    if (word == "3") {
        set_message(errmsg, "assuming file has Qhull OFF output format");
        return read_off_body(lines, errmsg);
    }

    // Anything else, an input without any word included, is a coordinate list.
    col_geom_v geom;
    if (!word.empty()) read_coord_line(lines.text(), geom.verts());
    read_coord_lines(lines, geom.verts());
    if (lines.fault(errmsg)) return {};
    if (geom.verts().empty())
        set_message(errmsg, "assuming file is list of coordinates: no coordinates found");
    else
        set_message(errmsg, "assuming file is list of coordinates");
    return geom;
}

col_geom_v read_geom_file(const std::string& file_name, char* errmsg) {
    std::FILE* stream = file_name.empty() ? stdin : std::fopen(file_name.c_str(), "r");
    if (!stream) {
        set_message(errmsg, "could not open input file '%s'", file_name.c_str());
        return {};
    }
    col_geom_v geom = read_geom(stream, errmsg);
    if (stream != stdin) std::fclose(stream);
    if (errmsg && errmsg[0] != '\0') {
        char message[msg_buf_size];
        std::snprintf(message, sizeof message, "%s", errmsg);
        set_message(errmsg, "reading '%s': %s", input_name(file_name), message);
    }
    return geom;
}

int read_numbers(const char* line, std::vector<double>& numbers, char* errmsg) {
    std::string text(line);
    return split_numbers(text.data(), numbers, errmsg);
}

col_val trailing_col(const std::vector<double>& numbers, int k) {
    const long long remaining = static_cast<long long>(numbers.size()) - k;
    if (remaining <= 0) return index_col(0);
    const double* x = numbers.data() + k;
    if (remaining == 1) return index_col(truncate_to_int(x[0]));
    if (remaining == 3) {
        const col_val c(x[0], x[1], x[2]);
        if (c.is_rgb() || c.is_index()) return c;
        return {truncate_to_int(x[0]) / 256.0, truncate_to_int(x[1]) / 256.0,
                truncate_to_int(x[2]) / 256.0};
    }
    return col_val();
}

void read_coord_list(std::FILE* stream, std::vector<vector3>& verts,
                     const char* first_line) {
    std::string first = first_line ? first_line : "";
    read_coord_line(first.data(), verts);
    line_reader lines(stream);
    read_coord_lines(lines, verts);
}

bool read_coord_file(const std::string& file_name, std::vector<vector3>& verts,
                     char* errmsg) {
    clear_message(errmsg);
    std::FILE* stream = file_name.empty() ? stdin : std::fopen(file_name.c_str(), "r");
    if (!stream) {
        set_message(errmsg, "could not open input file '%s'", file_name.c_str());
        return false;
    }
    const std::size_t count_before = verts.size();
    line_reader lines(stream);
    read_coord_lines(lines, verts);
    const bool failed = std::ferror(stream) || lines.found_nul();
    if (stream != stdin) std::fclose(stream);
    if (failed) {
        verts.resize(count_before);
        set_message(errmsg, "could not read input file '%s'", input_name(file_name));
        return false;
    }
    return true;
}

} // namespace quorvel
