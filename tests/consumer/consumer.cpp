// Builds a coloured triangle, turns a point in 4-space, writes the triangle as
// OFF and reads it back, and builds a polytope's hull, all through the
// installed umbrella header, which gives the version too.

#include <quorvel/quorvel.h>

static_assert(QUORVEL_VERSION_MAJOR >= 0 && sizeof QUORVEL_VERSION > 1);

#include <cmath>
#include <cstdio>
#include <string>

int main(int argc, char* argv[]) {
    using namespace quorvel;
    const std::string file = argc > 1 ? argv[1] : "consumer.off";

    vector4 p(1, 0, 0, 0);
    p = apply(plane_rotation(vector4(0, 0, 1, 0), vector4(0, 0, 0, 1), std::acos(-1.0) / 2), p);
    if (std::fabs(p.y - 1) > 1e-12 && std::fabs(p.y + 1) > 1e-12) {
        std::fprintf(stderr, "consumer: unexpected rotation\n");
        return 1;
    }

    // The hull needs Qhull, which the installed package finds for its users.
    const polytope_result cell24 = builtin_polytope("24-cell");
    if (!cell24.error.empty() || cell24.value.facets.size() != 24) {
        std::fprintf(stderr, "consumer: the 24-cell's hull: %s\n", cell24.error.c_str());
        return 1;
    }

    col_geom_v tri;
    tri.verts() = {{0, 0, 0}, {1, 0, 0}, {0, 0.5, 0.25}};
    tri.faces() = {{0, 1, 2}};
    set_col(tri.vert_cols, 1, col_val(1, 0, 0));
    set_col(tri.face_cols, 0, col_val(-7, -1, 0));

    char msg[msg_buf_size];
    if (!write_off_file(file, tri, msg, 17)) {
        std::fprintf(stderr, "consumer: %s\n", msg);
        return 1;
    }
    col_geom_v back = read_geom_file(file, msg);
    if (msg[0] || back.verts() != tri.verts() || back.faces() != tri.faces() ||
        back.vert_cols != tri.vert_cols || back.face_cols != tri.face_cols) {
        std::fprintf(stderr, "consumer: read back differs: %s\n", msg);
        return 1;
    }
    // The mesh writers, and the glTF library behind them, link from the package.
    shell_mesh mesh;
    mesh.materials = class_materials();
    const int indices[] = {0, 1, 2, 0, 2, 1};
    const std::size_t starts[] = {0, 3, 6};
    mesh.add_shell(tri.verts(), indices, starts, 0);
    const mesh_write_result glb = write_mesh_file(file + ".glb", mesh);
    if (!glb.ok()) {
        std::fprintf(stderr, "consumer: %s\n", glb.error.c_str());
        return 1;
    }
    std::printf("consumer: %zu vertices, %zu faces, %zu edges\n", back.verts().size(),
                back.faces().size(), back.edges().size());
    return 0;
}
