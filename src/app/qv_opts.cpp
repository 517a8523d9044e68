#include "qv_opts.h"

#include "../core/message_buffer.h"
#include "../core/value_readers.h"
#include "../geom/mesh_writer.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace quorvel {

namespace {

// An unknown option as its message names it: "-x", or, when the letter is the
// first byte of a character beyond ASCII, that whole character as the
// argument holds it. The scanner stays on an argument while letters follow,
// so the argument is the current one, or the one before when the letter was
// its last.
std::string option_name(int letter, int argc, char* argv[]) {
    std::string name = "-";
    const unsigned char byte = static_cast<unsigned char>(letter);
    const char* at = nullptr;
    if (byte >= 0xC0 && byte <= 0xF7)
        for (int k : {optind, optind - 1})
            if (!at && k > 0 && k < argc && argv[k][0] == '-' && argv[k][1] != '\0')
                at = std::strchr(argv[k] + 1, letter);
    if (!at) {
        name += static_cast<char>(letter);
        return name;
    }
    name += *at++;
    for (int k = 0; k < 3 && (static_cast<unsigned char>(*at) & 0xC0) == 0x80; k++)
        name += *at++;
    return name;
}

} // namespace

std::optional<int> qv_opts::parse_args(int argc, char* argv[]) {
    char msg[msg_buf_size];
    // The leading ':' and opterr = 0 keep the scanner silent; every message
    // is ours. optind = 0 makes the scanner start afresh.
    opterr = 0;
    optind = 0;
    int c;
    bool packing_chosen = false; // -p or -n, which -P excludes
    while ((c = getopt(argc, argv, ":hfn:p:o:O:S:P:bRt:ECN")) != -1) {
        switch (c) {
        case 'h':
            return print_usage() ? 0 : 1;
        case 'f':
            fix_origin = true;
            break;
        case 'n':
            if (!read_int(optarg, pack_width, msg))
                return error(msg, "n");
            if (pack_width < 1)
                return error("pack width must be a minimum of 1", "n");
            packing_chosen = true;
            break;
        case 'p':
            if (!read_int(optarg, pack_type, msg))
                return error(msg, "p");
            // 3 selects the two-cell test arrangement, which the usage text
            // does not advertise; 4 is the 16-cell honeycomb.
            if (pack_type < 1 || pack_type > 4)
                return error("pack type can be 1 or 2", "p");
            packing_chosen = true;
            break;
        case 'o':
            out_file = optarg;
            break;
        case 'O':
            off_file = optarg;
            break;
        case 'S': {
            const mesh_format_result format = mesh_format_of(optarg);
            if (!format.ok())
                return error(format.error, "S");
            mesh_file = optarg;
            break;
        }
        case 'P':
            if (*optarg == '\0')
                return error("needs a polytope name or a file name", "P");
            polytope = optarg;
            break;
        case 'b':
            bound_solids = true;
            break;
        case 'R':
            print_range = true;
            break;
        case 'N':
            no_scene = true;
            break;
        case 't':
            if (!read_double(optarg, offset, msg))
                return error(msg, "t");
            break;
        case 'E':
            section_edges = true;
            break;
        case 'C':
            cell_colours = true;
            break;
        case ':':
            return error("missing argument", std::string("-") + static_cast<char>(optopt));
        case '?':
            return error("unknown option", option_name(optopt, argc, argv));
        default:
            return error("unknown command line error");
        }
    }

    if (!polytope.empty() && packing_chosen)
        return error("cannot be used with -p or -n", "P");
    if (argc - optind > 2)
        return error("too many arguments");
    if (argc - optind > 0 && !read_vector4(point, argv[optind], msg))
        return error(msg, "point");
    if (argc - optind > 1 && !read_vector4(normal, argv[optind + 1], msg))
        return error(msg, "normal");
    if (fix_origin && offset != 0.0) {
        vector4 u = normal;
        normalise(u);
        if (u.w == 0.0)
            return error("with -f the cut moves only with the point's w: the normal needs a w component", "t");
    }
    return std::nullopt;
}

vector4 qv_opts::cut_point() const {
    if (offset == 0.0)
        return point;
    vector4 u = normal;
    normalise(u);
    if (fix_origin)
        return vector4(point.x, point.y, point.z, point.w + offset / u.w);
    return point + u * offset;
}

bool qv_opts::print_usage() {
    std::string text = "\nUsage: " + prog_name + R"( [options] point normal

Take a slice of a 4d object as a 3d-space given by a point it contains
and its normal

Options
  -h        this help message
  -n <wdth> width of hypercube packing (default: 3)
  -f        fix slice point at the origin
  -p <type> pack type, 1 hypercubes (default), 2 24-cells
  -o <file> write output to file (default: write to standard output)
  -O <file> write projected cells to an OFF file
  -S <file> write the section solids to a mesh file (.off .obj .stl .glb)
  -p 4      pack type 4, 16-cells: the alternated hypercube packing
  -P <poly> slice one convex polytope instead of a packing: 5-cell,
            8-cell (or tesseract), 16-cell, 24-cell, 120-cell, 600-cell,
            or a file of 4d points, one a line (not with -p or -n)
  -b        bound each section solid by a box (quicker to render)
  -R        write the range of offsets along the normal that meet the
            packing, "from to", instead of the scene
  -t <off>  move the cut by off along the normal (an offset of -R's range)
  -E        draw the edges of each section
  -C        colour each section on its own, neighbours differently
  -N        write no scene: only the -O and -S files


)";
    return std::fwrite(text.data(), 1, text.size(), stderr) == text.size() &&
           std::fflush(stderr) == 0;
}

} // namespace quorvel
