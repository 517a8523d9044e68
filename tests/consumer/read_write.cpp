// Reads a geometry file and writes it back as OFF: the library's two file
// functions and how they report. doc/library.md shows this file as it is.

#include <quorvel/quorvel.h>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s in.off out.off\n", argv[0]);
        return 2;
    }
    char msg[quorvel::msg_buf_size]; // one line of text, cut to fit

    // On an error the geometry is empty and msg says why. A read that
    // succeeds may still leave a note in msg, e.g. "reading 'in.txt':
    // assuming file is list of coordinates".
    quorvel::col_geom_v geom = quorvel::read_geom_file(argv[1], msg);
    if (geom.verts().empty()) {
        std::fprintf(stderr, "%s\n", msg[0] ? msg : "no vertices");
        return 1;
    }
    if (msg[0])
        std::fprintf(stderr, "note: %s\n", msg);

    // write_off_file(file name, geometry, message buffer, digits): digits > 0
    // gives that many significant digits ("%.*g") for the coordinates, digits
    // <= 0 gives -digits digits after the point ("%.*f"); an empty name
    // writes to standard output. False, with a message, when the file cannot
    // be opened or written.
    if (!quorvel::write_off_file(argv[2], geom, msg, 17)) {
        std::fprintf(stderr, "%s\n", msg);
        return 1;
    }
    std::printf("%zu vertices, %zu faces\n", geom.verts().size(), geom.faces().size());
    return 0;
}
