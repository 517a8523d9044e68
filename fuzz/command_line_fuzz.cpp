// Fuzzes the whole command line: the input is split at newlines into
// arguments, parsed, and run with every output sent to /dev/null (a mesh file
// to a file of its format in the temporary directory). Widths above
// 3 are parsed but not run, to keep each input fast.

#include "app/slice_driver.h"
#include "app/qv_opts.h"
#include "cells/polytope.h"
#include "geom/mesh_writer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return 0;
    std::vector<std::string> args{"quorvel"};
    std::string current;
    for (std::size_t i = 0; i < size; i++) {
        char c = static_cast<char>(data[i]);
        if (c == '\n') {
            args.push_back(current);
            current.clear();
        } else if (c != '\0') {
            current += c;
        }
    }
    if (!current.empty())
        args.push_back(current);
    if (args.size() > 12)
        return 0;
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    qv_opts opts;
    if (opts.parse_args(static_cast<int>(args.size()), argv.data()) || opts.pack_width > 3)
        return 0;
    // -P reads files; of its values only the built-in names are run, since a
    // name such as /dev/zero would read without end.
    if (!opts.polytope.empty() && builtin_polytope_vertices(opts.polytope).empty())
        return 0;
    opts.out_file = "/dev/null";
    if (!opts.off_file.empty())
        opts.off_file = "/dev/null";
    if (!opts.mesh_file.empty()) {
        // A mesh file needs its extension: one file per format, in the
        // temporary directory.
        static const char* const extensions[] = {".off", ".obj", ".stl", ".glb"};
        const int format = static_cast<int>(mesh_format_of(opts.mesh_file).format);
        opts.mesh_file = (std::filesystem::temp_directory_path() /
                          (std::string("quorvel-fuzz-mesh") + extensions[format]))
                             .string();
    }
    run_slice(opts);
    return 0;
}
