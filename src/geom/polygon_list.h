#pragma once
// Polygons over one list of vertices, laid out flat: polygon k's vertex
// indices are face_indices[face_starts[k]] up to face_indices[face_starts[k +
// 1]], so face_starts has one entry more than there are polygons. A section
// polyhedron, a mesh of shells and a slice's section all keep their faces so.

#include "../core/vector4.h"

#include <cstddef>
#include <span>
#include <vector>

namespace quorvel {

// The normal of a face over the vertices by Newell's method, not normalised:
// it points out of a shell whose face runs counter-clockwise seen from
// outside, and it holds for collinear corners too.
inline vector3 newell_normal(std::span<const vector3> vertices, std::span<const int> face) {
    vector3 n{0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < face.size(); i++) {
        const vector3& a = vertices[static_cast<std::size_t>(face[i])];
        const vector3& b = vertices[static_cast<std::size_t>(face[(i + 1) % face.size()])];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// A convex face as a fan of triangles: (f0, fi, fi+1) for i = 1 to n - 2.
inline std::size_t fan_triangle_count(std::span<const int> face) {
    return face.size() >= 3 ? face.size() - 2 : 0;
}
template <class Visit> void for_each_fan_triangle(std::span<const int> face, Visit&& visit) {
    for (std::size_t i = 1; i + 1 < face.size(); i++)
        visit(face[0], face[i], face[i + 1]);
}

struct polygon_list {
    std::vector<vector3> vertices;
    std::vector<int> face_indices;
    std::vector<std::size_t> face_starts{0};

    std::size_t face_count() const { return face_starts.size() - 1; }
    std::span<const int> face(std::size_t k) const {
        return {face_indices.data() + face_starts[k], face_starts[k + 1] - face_starts[k]};
    }

    // Empties the list, keeping the buffers' capacity.
    void clear() {
        vertices.clear();
        face_indices.clear();
        face_starts.assign(1, 0);
    }

    // Appends other polygons with vertices of their own: their indices count
    // from the first of the given vertices, in the layout above. Throws
    // std::length_error when the vertices would pass INT_MAX, as a container
    // that cannot grow does.
    void append(std::span<const vector3> more_vertices, std::span<const int> more_indices,
                std::span<const std::size_t> more_starts);
    void append(const polygon_list& more) {
        append(more.vertices, more.face_indices, more.face_starts);
    }
};

} // namespace quorvel
