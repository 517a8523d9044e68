#pragma once
// A set of closed polyhedral shells in one compact mesh: every shell has
// vertices and faces of its own and one material, so the shells share no
// vertex index and each is a connected component. The section solids are
// written to mesh files from it.

#include "../core/vector4.h"
#include "polygon_list.h"
#include "section_colours.h"

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct mesh_material {
    std::string name; // a bare word: it names the material in OBJ and glTF files
    rgb_colour colour;
};

struct mesh_shell {
    std::size_t first_vertex;
    std::size_t first_face;
    int material; // index into shell_mesh::materials
};

class shell_mesh : public polygon_list {
  public:
    // All shells' vertices, shell after shell, and their faces (indices into
    // vertices), counter-clockwise seen from outside their shell.
    std::vector<mesh_shell> shells;
    std::vector<mesh_material> materials;

    // Shell s's vertices are [first_vertex, vertex_end(s)), its faces
    // [first_face, face_end(s)).
    std::size_t vertex_end(std::size_t s) const;
    std::size_t face_end(std::size_t s) const;

    // Appends a shell of the given material: its vertices, and faces whose
    // indices count from the shell's first vertex, laid out as above. Throws
    // std::length_error when the vertices would pass INT_MAX, as a container
    // that cannot grow does.
    void add_shell(std::span<const vector3> shell_vertices, std::span<const int> shell_indices,
                   std::span<const std::size_t> shell_starts, int material);

    // Empties the shells, keeping the materials and the buffers' capacity.
    void clear_shells();
};

// What the mesh writers read: the shells' polygons, where each shell starts
// and its material. A shell mesh is one; a slice's section gives another
// without copying its polygons.
struct mesh_view {
    const polygon_list& polygons;
    std::span<const mesh_shell> shells;
    std::span<const mesh_material> materials;
    // The STL header's text, cut to its 80 bytes; empty: a line naming the file.
    std::string_view title;

    mesh_view(const polygon_list& p, std::span<const mesh_shell> s,
              std::span<const mesh_material> m)
        : polygons(p), shells(s), materials(m) {}
    // A shell mesh is a view of itself.
    mesh_view(const shell_mesh& mesh)
        : polygons(mesh), shells(mesh.shells), materials(mesh.materials) {}

    std::size_t vertex_end(std::size_t s) const {
        return s + 1 < shells.size() ? shells[s + 1].first_vertex : polygons.vertices.size();
    }
    std::size_t face_end(std::size_t s) const {
        return s + 1 < shells.size() ? shells[s + 1].first_face : polygons.face_count();
    }
    // Shell s's material; throws std::out_of_range for one that is not there.
    const mesh_material& material_of(std::size_t s) const {
        const int m = shells[s].material;
        if (m < 0 || static_cast<std::size_t>(m) >= materials.size())
            throw std::out_of_range("mesh_view: a shell's material is not in the list");
        return materials[static_cast<std::size_t>(m)];
    }
};

inline std::size_t shell_mesh::vertex_end(std::size_t s) const {
    return mesh_view(*this).vertex_end(s);
}
inline std::size_t shell_mesh::face_end(std::size_t s) const {
    return mesh_view(*this).face_end(s);
}

// The two texture classes as materials "tx1" and "tx2", in their colours;
// class k (1 or 2) is material k - 1.
std::vector<mesh_material> class_materials();

// The per-cell palette as materials "colour1", "colour2", ...; cell k takes
// material k % their number.
std::vector<mesh_material> palette_materials();

} // namespace quorvel
