// format_floor: how fast the bare formatting and writing of one quorvel run's
// output can go, with no geometry at all.
//
// It loads the real output files of a run (a scene, and an OFF file when there
// is one), finds every number in them by kind and keeps its value. A timed pass
// then formats exactly those numbers again with std::to_chars at the precision
// of their kind into a reused buffer, fills the rest of each file's byte count
// with fixed text, and writes the same number of bytes in blocks of 64 KiB to
// the destination. Loading is not timed; a pass times itself with a steady
// clock, from opening the destination to closing it.
//
// Number kinds:
//   point   coordinates in a cell's point array           "%.10g"
//   plane   normal components and distances of planes     "%g"
//   coord   vertex coordinates of the OFF file            "%.17g"
//   int     counts, edge indices, cell and texture numbers, OFF counts and
//           face indices                                  "%d"
// A cell number counts once per cell (it is formatted once and its text
// copied into the cell's identifiers); its other appearances are fixed text.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class kind : std::uint8_t { point, plane, coord, integer };
constexpr int kind_count = 4;
constexpr const char* kind_names[kind_count] = {"point", "plane", "coord", "int"};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "format_floor: " << message << '\n';
    std::exit(2);
}

// Formats one number as its kind is written; returns the end of the text.
inline char* format_number(char* at, char* end, kind k, double value) {
    switch (k) {
    case kind::point:
        return std::to_chars(at, end, value, std::chars_format::general, 10).ptr;
    case kind::plane:
        return std::to_chars(at, end, value, std::chars_format::general, 6).ptr;
    case kind::coord:
        return std::to_chars(at, end, value, std::chars_format::general, 17).ptr;
    case kind::integer:
        break;
    }
    return std::to_chars(at, end, static_cast<long long>(value)).ptr;
}

// Room that format_number needs at most.
constexpr std::size_t number_room = 40;

// The numbers of one output file, in file order, and its size.
struct source {
    std::string path;
    bool is_off = false;
    std::vector<kind> kinds;
    std::vector<double> values;
    std::size_t bytes = 0;        // size of the file
    std::size_t number_bytes = 0; // text of its numbers, as format_number writes it
    std::size_t per_kind[kind_count] = {};
    std::size_t cells = 0;
    std::size_t solids = 0;     // section solids
    std::size_t mismatches = 0; // numbers whose text differs from format_number's
};

class loader {
  public:
    explicit loader(source& s) : s_(s) {}

    void load() {
        std::ifstream in(s_.path, std::ios::binary);
        if (!in) fail("cannot read '" + s_.path + "'");
        text_.assign(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
        s_.bytes = text_.size();
        s_.is_off = text_.starts_with("OFF\n");
        if (s_.is_off)
            load_off();
        else
            load_scene();
    }

  private:
    bool next_line(std::string_view& line) {
        if (at_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', at_);
        if (end == std::string::npos) end = text_.size();
        line = std::string_view(text_).substr(at_, end - at_);
        at_ = end + 1;
        line_number_++;
        return true;
    }

    [[noreturn]] void bad_line(const char* what) {
        fail(s_.path + ":" + std::to_string(line_number_) + ": " + what);
    }

    // Takes the number at the front of rest, up to one of the stop characters
    // or the end, and records it.
    double take(std::string_view& rest, kind k, std::string_view stops) {
        std::size_t end = std::min(rest.find_first_of(stops), rest.size());
        std::string_view token = rest.substr(0, end);
        rest.remove_prefix(end);
        double value = 0;
        if (k == kind::integer) {
            long long v = 0;
            auto r = std::from_chars(token.data(), token.data() + token.size(), v);
            if (token.empty() || r.ec != std::errc() ||
                r.ptr != token.data() + token.size())
                bad_line("expected an integer");
            value = static_cast<double>(v);
        } else {
            auto r = std::from_chars(token.data(), token.data() + token.size(), value);
            if (token.empty() || r.ec != std::errc() ||
                r.ptr != token.data() + token.size())
                bad_line("expected a number");
        }
        char text[number_room];
        char* end_text = format_number(text, text + sizeof text, k, value);
        std::string_view again(text, static_cast<std::size_t>(end_text - text));
        if (again != token && s_.mismatches++ < 5)
            std::cerr << "format_floor: " << s_.path << ":" << line_number_ << ": "
                      << kind_names[static_cast<int>(k)] << " written as '" << token
                      << "', formatted here as '" << again << "'\n";
        s_.kinds.push_back(k);
        s_.values.push_back(value);
        s_.number_bytes += again.size();
        s_.per_kind[static_cast<int>(k)]++;
        return value;
    }

    void expect(std::string_view& rest, std::string_view text) {
        if (!rest.starts_with(text)) bad_line("unexpected text");
        rest.remove_prefix(text.size());
    }

    // After "hc": the cell number, then the rest of an identifier.
    static std::string_view skip_name(std::string_view rest) {
        std::size_t end = rest.find_first_not_of("0123456789");
        return rest.substr(std::min(end, rest.size()));
    }

    void load_scene() {
        constexpr std::string_view cell_line = "// Array of vertex coordinates for hc";
        constexpr std::string_view declare = "#declare hc";
        constexpr std::string_view num_points = "_num_points = ";
        constexpr std::string_view num_edges = "_num_edges = ";
        constexpr std::string_view point_line = "   <";
        constexpr std::string_view edge_line = "  {";
        constexpr std::string_view plane_line = "      plane { <";
        constexpr std::string_view texture_line = "      texture { tx";
        constexpr std::string_view open_guard = "#if(0) // not closed, only ";
        constexpr std::string_view close_guard = "#end // not closed, only ";

        // Whether the lines being read lie inside a point or an edge array.
        enum { none, points, edges } in_array = none;
        std::size_t declared_points = 0;
        std::size_t declared_edges = 0;
        std::size_t edge_numbers = 0;
        std::string_view line;
        while (next_line(line)) {
            std::string_view rest = line;
            if (rest.starts_with(cell_line)) {
                rest.remove_prefix(cell_line.size());
                take(rest, kind::integer, "");
                s_.cells++;
            } else if (rest.starts_with(declare)) {
                rest = skip_name(rest.substr(declare.size()));
                if (rest.starts_with(num_points)) {
                    rest.remove_prefix(num_points.size());
                    declared_points +=
                        static_cast<std::size_t>(take(rest, kind::integer, ";"));
                } else if (rest.starts_with(num_edges)) {
                    rest.remove_prefix(num_edges.size());
                    declared_edges +=
                        static_cast<std::size_t>(take(rest, kind::integer, ";"));
                } else if (rest.starts_with("_points = array")) {
                    in_array = points;
                } else if (rest.starts_with("_edges = array")) {
                    in_array = edges;
                }
            } else if (line == "}") {
                in_array = none;
            } else if (in_array == points && rest.starts_with(point_line)) {
                rest.remove_prefix(point_line.size());
                take(rest, kind::point, ",");
                expect(rest, ", ");
                take(rest, kind::point, ",");
                expect(rest, ", ");
                take(rest, kind::point, ">");
            } else if (in_array == edges && rest.starts_with(edge_line)) {
                rest.remove_prefix(edge_line.size());
                take(rest, kind::integer, ",");
                expect(rest, ", ");
                take(rest, kind::integer, "}");
                edge_numbers += 2;
            } else if (rest.starts_with(plane_line)) {
                rest.remove_prefix(plane_line.size());
                take(rest, kind::plane, ",");
                expect(rest, ", ");
                take(rest, kind::plane, ",");
                expect(rest, ", ");
                take(rest, kind::plane, ">");
                expect(rest, ">, ");
                take(rest, kind::plane, " ");
            } else if (rest.starts_with(texture_line)) {
                rest.remove_prefix(texture_line.size());
                take(rest, kind::integer, " ");
                s_.solids++;
            } else if (rest.starts_with(open_guard) || rest.starts_with(close_guard)) {
                rest.remove_prefix(rest[1] == 'i' ? open_guard.size()
                                                  : close_guard.size());
                take(rest, kind::integer, " ");
            }
        }
        // The arrays must hold what their declarations announce: otherwise
        // this reading of the scene has missed numbers.
        if (s_.per_kind[static_cast<int>(kind::point)] != 3 * declared_points)
            fail(s_.path + ": found " +
                 std::to_string(s_.per_kind[static_cast<int>(kind::point)]) +
                 " point coordinates, the arrays declare " +
                 std::to_string(declared_points) + " points");
        if (edge_numbers != 2 * declared_edges)
            fail(s_.path + ": found " + std::to_string(edge_numbers) +
                 " edge indices, the arrays declare " + std::to_string(declared_edges) +
                 " edges");
        if (s_.cells == 0) fail(s_.path + ": no cell found; not a scene of quorvel?");
    }

    void load_off() {
        std::string_view line;
        next_line(line); // "OFF"
        if (!next_line(line)) bad_line("missing counts line");
        std::string_view rest = line;
        std::size_t counts[3];
        for (std::size_t& c : counts) {
            c = static_cast<std::size_t>(take(rest, kind::integer, " "));
            if (!rest.empty()) expect(rest, " ");
        }
        for (std::size_t v = 0; v < counts[0]; v++) {
            if (!next_line(line)) bad_line("fewer vertex lines than counted");
            rest = line;
            take(rest, kind::coord, " ");
            expect(rest, " ");
            take(rest, kind::coord, " ");
            expect(rest, " ");
            take(rest, kind::coord, " ");
            if (!rest.empty()) bad_line("vertex line with more than three numbers");
        }
        for (std::size_t f = 0; f < counts[1]; f++) {
            if (!next_line(line)) bad_line("fewer face lines than counted");
            rest = line;
            std::size_t n = static_cast<std::size_t>(take(rest, kind::integer, " "));
            for (std::size_t i = 0; i < n; i++) {
                expect(rest, " ");
                take(rest, kind::integer, " ");
            }
            if (!rest.empty()) bad_line("face line with more indices than counted");
        }
        if (next_line(line)) bad_line("text after the last face line");
    }

    source& s_;
    std::string text_;
    std::size_t at_ = 0;
    std::size_t line_number_ = 0;
};

// Fixed text, copied in pieces between the numbers.
const std::string& fixed_text() {
    static const std::string text = [] {
        std::string t;
        while (t.size() < 8192)
            t += "_edges[i][1]] edge_rad             texture{etex}}\n         #end\n"
                 "      #declare i=i+1;\n      #end\n}\n#end // (show_proj)\n\n";
        return t;
    }();
    return text;
}

class block_writer {
  public:
    block_writer(const std::string& path, std::size_t block)
        : path_(path), block_(block), buffer_(block + number_room + 8192) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) fail("cannot open '" + path + "': " + std::strerror(errno));
    }
    block_writer(const block_writer&) = delete;
    block_writer& operator=(const block_writer&) = delete;

    void number(kind k, double value) {
        used_ = static_cast<std::size_t>(format_number(buffer_.data() + used_,
                                                       buffer_.data() + buffer_.size(), k,
                                                       value) -
                                         buffer_.data());
        while (used_ >= block_)
            write_block();
    }

    void fixed(std::size_t n) {
        const std::string& text = fixed_text();
        if (n <= short_piece) {
            // One copy of constant size; the bytes past n are overwritten next.
            std::memcpy(buffer_.data() + used_, text.data(), short_piece);
            used_ += n;
            while (used_ >= block_)
                write_block();
            return;
        }
        while (n > 0) {
            std::size_t piece = std::min(n, text.size());
            std::memcpy(buffer_.data() + used_, text.data(), piece);
            used_ += piece;
            n -= piece;
            while (used_ >= block_)
                write_block();
        }
    }

    // Writes what is left and closes; returns the bytes written.
    std::size_t finish() {
        write_all(buffer_.data(), used_);
        used_ = 0;
        if (::close(fd_) != 0)
            fail("cannot close '" + path_ + "': " + std::strerror(errno));
        return written_;
    }

  private:
    static constexpr std::size_t short_piece = 32;

    void write_block() {
        write_all(buffer_.data(), block_);
        std::memmove(buffer_.data(), buffer_.data() + block_, used_ - block_);
        used_ -= block_;
    }

    void write_all(const char* data, std::size_t n) {
        while (n > 0) {
            ssize_t r = ::write(fd_, data, n);
            if (r < 0) {
                if (errno == EINTR) continue;
                fail("cannot write '" + path_ + "': " + std::strerror(errno));
            }
            data += r;
            n -= static_cast<std::size_t>(r);
            written_ += static_cast<std::size_t>(r);
        }
    }

    std::string path_;
    std::size_t block_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::size_t written_ = 0;
    int fd_ = -1;
};

// One pass over one source: its numbers, each followed by its share of the
// fixed text (spread evenly, the whole of it in total), to dest.
std::size_t write_floor(const source& s, const std::string& dest, std::size_t block) {
    block_writer out(dest, block);
    const std::size_t n = s.kinds.size();
    const std::size_t fixed = s.bytes - s.number_bytes;
    if (n == 0) {
        out.fixed(fixed);
        return out.finish();
    }
    const std::size_t share = fixed / n;
    const std::size_t extra = fixed % n;
    std::size_t carry = 0;
    for (std::size_t i = 0; i < n; i++) {
        out.number(s.kinds[i], s.values[i]);
        carry += extra;
        std::size_t piece = share;
        if (carry >= n) {
            carry -= n;
            piece++;
        }
        out.fixed(piece);
    }
    return out.finish();
}

// A destination that is a regular file is removed before a pass, so that no
// pass pays for emptying the previous one's file.
void remove_old(const std::string& dest) {
    struct stat st;
    if (::stat(dest.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(dest.c_str());
}

void usage(std::ostream& out) {
    out << "Usage: format_floor [--block BYTES] [--passes N] SOURCE DEST [SOURCE DEST "
           "...]\n"
           "\n"
           "Loads each SOURCE, a scene or OFF file written by quorvel, and finds its\n"
           "numbers by kind. Then each pass formats the same numbers with std::to_chars\n"
           "at the same precisions, fills in the rest of SOURCE's bytes with fixed text\n"
           "and writes as many bytes as SOURCE holds to DEST, in blocks (default 65536\n"
           "bytes). A DEST that is a regular file is removed before each pass.\n"
           "\n"
           "After loading it prints one line:\n"
           "  loaded cells=C solids=S bytes=B numbers=N point=.. plane=.. coord=.. "
           "int=.. "
           "mismatches=M\n"
           "With --passes N it then makes N passes; otherwise it reads commands from\n"
           "standard input, one per line: 'pass' makes one pass, 'quit' or the end of\n"
           "input ends. Each pass prints 'pass SECONDS BYTES', timed with a steady\n"
           "clock from opening the first DEST to closing the last.\n";
}

std::size_t parse_count(const char* text, const char* what) {
    std::size_t value = 0;
    std::string_view t(text);
    auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || value == 0)
        fail(std::string("bad ") + what + " '" + text + "'");
    return value;
}

} // namespace

int main(int argc, char* argv[]) {
    std::size_t block = 65536;
    std::size_t passes = 0;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; i++) {
        std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            usage(std::cout);
            return 0;
        }
        if (arg == "--block" && i + 1 < argc) {
            block = parse_count(argv[++i], "block size");
        } else if (arg == "--passes" && i + 1 < argc) {
            passes = parse_count(argv[++i], "pass count");
        } else if (arg.starts_with("-") && arg.size() > 1) {
            usage(std::cerr);
            return 2;
        } else {
            paths.emplace_back(arg);
        }
    }
    if (paths.empty() || paths.size() % 2 != 0) {
        usage(std::cerr);
        return 2;
    }

    std::vector<source> sources(paths.size() / 2);
    std::vector<std::string> dests;
    for (std::size_t i = 0; i < sources.size(); i++) {
        sources[i].path = paths[2 * i];
        dests.push_back(paths[2 * i + 1]);
        loader(sources[i]).load();
        if (sources[i].number_bytes > sources[i].bytes)
            fail(sources[i].path + ": its numbers take more bytes than the file");
    }

    std::size_t total[kind_count] = {};
    std::size_t bytes = 0, numbers = 0, cells = 0, solids = 0, mismatches = 0;
    for (const source& s : sources) {
        for (int k = 0; k < kind_count; k++)
            total[k] += s.per_kind[k];
        bytes += s.bytes;
        numbers += s.kinds.size();
        cells += s.cells;
        solids += s.solids;
        mismatches += s.mismatches;
    }
    std::ostringstream line;
    line << "loaded cells=" << cells << " solids=" << solids << " bytes=" << bytes
         << " numbers=" << numbers;
    for (int k = 0; k < kind_count; k++)
        line << ' ' << kind_names[k] << '=' << total[k];
    line << " mismatches=" << mismatches << '\n';
    std::cout << line.str() << std::flush;

    auto pass = [&] {
        for (const std::string& d : dests)
            remove_old(d);
        auto start = std::chrono::steady_clock::now();
        std::size_t written = 0;
        for (std::size_t i = 0; i < sources.size(); i++)
            written += write_floor(sources[i], dests[i], block);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (written != bytes)
            fail("wrote " + std::to_string(written) + " bytes, the sources hold " +
                 std::to_string(bytes));
        std::cout << "pass " << took.count() << ' ' << written << '\n' << std::flush;
    };

    if (passes > 0) {
        for (std::size_t i = 0; i < passes; i++)
            pass();
        return 0;
    }
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "pass")
            pass();
        else if (command == "quit")
            break;
        else
            fail("unknown command '" + command + "'");
    }
    return 0;
}
