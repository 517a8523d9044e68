// Writes quorvel_colours.inc, the colours of the two texture classes for
// the POV-Ray textures tx1 and tx2, from the colours that the library, the mesh files and the
// viewer use, so that quorvel_view.pov draws them alike. Run by the build.

#include "geom/section_colours.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s quorvel_colours.inc\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fputs("// quorvel_colours.inc: the colours of the two classes of section solids,\n"
               "// written by the build from the library's colours, for quorvel_view.pov.\n",
               out);
    for (int k = 0; k < 2; k++) {
        const quorvel::rgb_colour& c = quorvel::section_class_colour[k];
        std::fprintf(out, "#declare qv_class%d_colour = <%.6g, %.6g, %.6g>;\n", k + 1, c.r, c.g, c.b);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
