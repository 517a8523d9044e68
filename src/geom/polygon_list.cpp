#include "polygon_list.h"

#include <climits>
#include <stdexcept>

namespace quorvel {

void polygon_list::append(std::span<const vector3> more_vertices,
                          std::span<const int> more_indices,
                          std::span<const std::size_t> more_starts) {
    const std::size_t offset = vertices.size();
    // Faces hold int indices; a list beyond them is more than can be held.
    if (more_vertices.size() > static_cast<std::size_t>(INT_MAX) - offset)
        throw std::length_error("polygon_list: more vertices than its indices can number");
    vertices.insert(vertices.end(), more_vertices.begin(), more_vertices.end());
    for (int index : more_indices)
        face_indices.push_back(index + static_cast<int>(offset));
    // more_starts[0] is 0 for a whole list; count from it all the same.
    const std::size_t base = face_indices.size() - more_indices.size();
    for (std::size_t k = 1; k < more_starts.size(); k++)
        face_starts.push_back(base + more_starts[k] - more_starts[0]);
}

} // namespace quorvel
