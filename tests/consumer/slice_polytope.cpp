// Slices the 600-cell by the hyperplane through (0, 0, 0, 0.5) with normal
// (1, 2, 3, 4) and writes the section solids to the file named by the first
// argument (section.off without one); its extension picks the format: .off,
// .obj, .stl or .glb.
#include <quorvel/section/slice.h>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    const char* path = argc > 1 ? argv[1] : "section.off";
    try {
        const quorvel::section s = quorvel::slice(quorvel::object::polytope("600-cell"),
                                                  {.point = {0, 0, 0, 0.5}, .normal = {1, 2, 3, 4}});
        quorvel::write_mesh_file(path, s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "slice_polytope: %s\n", e.what());
        return 1;
    }
}
