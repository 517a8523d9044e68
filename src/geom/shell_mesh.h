#pragma once
// A set of closed polyhedral shells in one compact mesh: every shell has
// vertices and faces of its own and one material, so the shells share no
// vertex index and each is a connected component. The section solids are
// written to mesh files from it.

#include "../core/vector4.h"
#include "section_colours.h"

#include <cstddef>
#include <span>
#include <string>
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

class shell_mesh {
  public:
    // All shells' vertices, shell after shell.
    std::vector<vector3> vertices;
    // Face k's vertex indices (into vertices) are face_indices[face_starts[k]]
    // up to face_indices[face_starts[k + 1]], counter-clockwise seen from
    // outside its shell; face_starts has one entry more than there are faces.
    std::vector<int> face_indices;
    std::vector<std::size_t> face_starts{0};
    std::vector<mesh_shell> shells;
    std::vector<mesh_material> materials;
    // The STL header's text, cut to its 80 bytes; empty: a line naming the file.
    std::string title;

    std::size_t face_count() const { return face_starts.size() - 1; }
    std::span<const int> face(std::size_t k) const {
        return {face_indices.data() + face_starts[k], face_starts[k + 1] - face_starts[k]};
    }
    // Shell s's vertices are [first_vertex, vertex_end(s)), its faces
    // [first_face, face_end(s)).
    std::size_t vertex_end(std::size_t s) const {
        return s + 1 < shells.size() ? shells[s + 1].first_vertex : vertices.size();
    }
    std::size_t face_end(std::size_t s) const {
        return s + 1 < shells.size() ? shells[s + 1].first_face : face_count();
    }

    // Appends a shell of the given material: its vertices, and faces whose
    // indices count from the shell's first vertex, laid out as above. Throws
    // std::length_error when the vertices would pass INT_MAX, as a container
    // that cannot grow does.
    void add_shell(std::span<const vector3> shell_vertices, std::span<const int> shell_indices,
                   std::span<const std::size_t> shell_starts, int material);

    // Empties the shells, keeping the materials and the buffers' capacity.
    void clear_shells();
};

// The two texture classes as materials "tx1" and "tx2", in their colours;
// class k (1 or 2) is material k - 1.
std::vector<mesh_material> class_materials();

// The per-cell palette as materials "colour1", "colour2", ...; cell k takes
// material k % their number.
std::vector<mesh_material> palette_materials();

} // namespace quorvel
