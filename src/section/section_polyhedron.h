#pragma once
// The section of one convex cell by the hyperplane w = 0 as an exact convex
// polyhedron in the scene's x, y, z.
//
// Takes the cell's vertices, already carried into the slice frame, and the
// topology that every cell of its kind shares. Gives:
// - vertices: the crossings of the cell's edges with w = 0 and the cell's
//   vertices that lie on it, each point once;
// - faces: one polygon per facet that the hyperplane cuts through, its
//   vertices in order, counter-clockwise seen from outside the section;
// - has_volume: false when the hyperplane only touches the cell (at a vertex,
//   an edge or a two-dimensional face) or misses it.
// What meets w = 0 is decided by meets_hyperplane, the rule of the crossing
// test and the section planes, so the three agree on which cells are cut: a
// vertex lies on w = 0 when its w meets the rule with itself (|w| < 1e-6),
// and the section has volume when vertices lie beyond that on both sides, or
// when a whole facet lies on w = 0. Such a cell is always one that
// cell_is_crossed reports, and every crossed cell has a section with at
// least one vertex.
//
// A facet lying in w = 0 (the cut through a facet that two cells share) is
// the section of both cells: each gets that facet as a closed shell of its
// polygons, with volume, as each gets its own solid in the scene. Sections
// without volume: a touching vertex or edge gives its points and no face; a
// touching face gives that one polygon.

#include "../cells/cell.h"
#include "cell_topology.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace quorvel {

struct section_polyhedron {
    std::vector<vector3> vertices;
    // Face k's vertex indices are face_indices[face_starts[k]] up to
    // face_indices[face_starts[k + 1]]; face_starts has one entry more than
    // there are faces.
    std::vector<int> face_indices;
    std::vector<std::size_t> face_starts{0};
    bool has_volume = false;

    std::size_t face_count() const { return face_starts.size() - 1; }
    std::span<const int> face(std::size_t k) const {
        return {face_indices.data() + face_starts[k], face_starts[k + 1] - face_starts[k]};
    }
    void clear() {
        vertices.clear();
        face_indices.clear();
        face_starts.assign(1, 0);
        has_volume = false;
    }

    // Scratch space of cell_section, kept here so that a section reused from
    // cell to cell allocates nothing once it has grown.
    struct workspace {
        std::vector<signed char> side;        // per cell vertex: -1, 0 (on w = 0), 1
        std::vector<int> vertex_point;        // per cell vertex on w = 0: its section vertex
        std::vector<int> edge_point;          // per edge crossing w = 0: its section vertex
        std::vector<std::array<int, 2>> segments;
        std::vector<int> points;
        std::vector<int> seen;                // per section vertex: the facet that last kept it
        std::vector<double> angles;
    } work;
};

// Fills section (its buffers reused) with the section of the cell whose
// transformed vertices are verts.
void cell_section(const vertex_list& verts, const cell_topology& topology,
                  section_polyhedron& section);

// The polyhedron's edges, each once as (smaller, larger) vertex index, in the
// order in which the faces first reach them; edges is cleared first.
void section_edges(const section_polyhedron& section, std::vector<std::array<int, 2>>& edges);

} // namespace quorvel
