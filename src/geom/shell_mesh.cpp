#include "shell_mesh.h"

#include <climits>
#include <stdexcept>

namespace quorvel {

void shell_mesh::add_shell(std::span<const vector3> shell_vertices,
                           std::span<const int> shell_indices,
                           std::span<const std::size_t> shell_starts, int material) {
    const std::size_t offset = vertices.size();
    // Faces hold int indices; a mesh beyond them is more than can be held.
    if (shell_vertices.size() > static_cast<std::size_t>(INT_MAX) - offset)
        throw std::length_error("shell_mesh: more vertices than its indices can number");
    shells.push_back({offset, face_count(), material});
    vertices.insert(vertices.end(), shell_vertices.begin(), shell_vertices.end());
    for (int index : shell_indices)
        face_indices.push_back(index + static_cast<int>(offset));
    // shell_starts[0] is 0 for a whole shell; count from it all the same.
    const std::size_t base = face_indices.size() - shell_indices.size();
    for (std::size_t k = 1; k < shell_starts.size(); k++)
        face_starts.push_back(base + shell_starts[k] - shell_starts[0]);
}

void shell_mesh::clear_shells() {
    vertices.clear();
    face_indices.clear();
    face_starts.assign(1, 0);
    shells.clear();
}

std::vector<mesh_material> class_materials() {
    return {{"tx1", section_class_colour[0]}, {"tx2", section_class_colour[1]}};
}

std::vector<mesh_material> palette_materials() {
    std::vector<mesh_material> materials;
    for (std::size_t k = 0; k < section_palette.size(); k++)
        materials.push_back({"colour" + std::to_string(k + 1), section_palette[k]});
    return materials;
}

} // namespace quorvel
