#include "qv_opts.h"

#include "../core/message_buffer.h"
#include "../core/value_readers.h"
#include "../geom/mesh_writer.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace quorvel {

void qv_opts::parse_args(int argc, char* argv[]) {
    char msg[msg_buf_size];
    // The leading ':' and opterr = 0 keep the scanner silent; every message
    // is ours.
    opterr = 0;
    int c;
    while ((c = getopt(argc, argv, ":hfn:p:o:O:S:")) != -1) {
        switch (c) {
        case 'h':
            print_usage();
            end_program(0);
        case 'f':
            fix_origin = true;
            break;
        case 'n':
            if (!read_int(optarg, pack_width, msg))
                error_exit(msg, "n");
            if (pack_width < 1)
                error_exit("pack width must be a minimum of 1", "n");
            break;
        case 'p':
            if (!read_int(optarg, pack_type, msg))
                error_exit(msg, "p");
            // 3 selects the two-cell test arrangement, which the usage text
            // does not advertise.
            if (pack_type < 1 || pack_type > 3)
                error_exit("pack type can be 1 or 2", "p");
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
                error_exit(format.error, "S");
            mesh_file = optarg;
            break;
        }
        case ':':
            error_exit("missing argument", std::string("-") + static_cast<char>(optopt));
        case '?':
            error_exit("unknown option", std::string("-") + static_cast<char>(optopt));
        default:
            error_exit("unknown command line error");
        }
    }

    if (argc - optind > 2)
        error_exit("too many arguments");
    if (argc - optind > 0 && !read_vector4(point, argv[optind], msg))
        error_exit(msg, "point");
    if (argc - optind > 1 && !read_vector4(normal, argv[optind + 1], msg))
        error_exit(msg, "normal");
}

void qv_opts::print_usage() {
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


)";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

} // namespace quorvel
