/*
 * Keeps the vertex indices of faces and edges right while a geometry loses a vertex or takes in
 * another geometry. Both operations go through the virtual verts(), edges() and faces(), so they
 * work on whatever lists a derived class returns. Deleting rebuilds the index lists and records
 * where each element went; appending shifts the incoming indices by the old vertex count before
 * the lists are joined.
 */
#include "geom.h"

#include <algorithm>
#include <iterator>

namespace quorvel {

namespace {

using index_lists = std::vector<std::vector<int>>;

void shift_indices(index_lists& lists, int n) {
    for (std::vector<int>& list : lists)
        for (int& index : list)
            index += n;
}

// Drops every list that holds v, lowers the indices above v, and records each
// former position's new one (-1 when dropped) in renumber.
void remove_vertex_from(index_lists& lists, std::map<int, int>& renumber, int v) {
    // With v = 1, the lists {0,1,2} and {0,2,3} leave the single list {0,1,2}: the first holds 1
    // and is dropped, the second has its 2 and 3 lowered. renumber then maps 0 to -1 and 1 to 0.
    index_lists former;
    former.swap(lists);
    lists.reserve(former.size());
    renumber.clear();
    int removed = 0;
    for (std::size_t i = 0; i < former.size(); i++) {
        const int position = static_cast<int>(i);
        std::vector<int>& list = former[i];
        if (std::find(list.begin(), list.end(), v) != list.end()) {
            renumber.emplace_hint(renumber.end(), position, -1);
            removed++;
            continue;
        }
        for (int& index : list)
            if (index > v) index--;
        lists.push_back(std::move(list));
        renumber.emplace_hint(renumber.end(), position, position - removed);
    }
}

} // namespace

void offset_indices(geom_if& g, int n) {
    shift_indices(g.faces(), n);
    shift_indices(g.edges(), n);
}

void geom_if::delete_vertex(int v) {
    std::vector<vector3>& vertices = verts();
    const int count = static_cast<int>(vertices.size());
    // An index out of range returns before anything changes, so the three maps still describe the
    // deletion before it.
    if (v < 0 || v >= count) return;
    vertices.erase(vertices.begin() + v);
    vert_renumber.clear();
    for (int i = 0; i < count; i++) {
        const int now = i == v ? -1 : i < v ? i : i - 1;
        vert_renumber.emplace_hint(vert_renumber.end(), i, now);
    }
    remove_vertex_from(faces(), face_renumber, v);
    remove_vertex_from(edges(), edge_renumber, v);
}

void geom_if::append(geom_if& other) {
    std::vector<vector3>& vertices = verts();
    const int n = static_cast<int>(vertices.size());

    if (&other == this) {
        // The lists cannot be shifted and read at once: the second copy is
        // built apart, so that the result is the geometry twice.
        index_lists copied_edges = edges();
        index_lists copied_faces = faces();
        shift_indices(copied_edges, n);
        shift_indices(copied_faces, n);
        // Growing comes before the iterators are taken, since it may move the vertices; the copy
        // then fills places n to 2n - 1 from places 0 to n - 1.
        vertices.resize(2 * vertices.size());
        std::copy(vertices.begin(), vertices.begin() + n, vertices.begin() + n);
        edges().insert(edges().end(), std::make_move_iterator(copied_edges.begin()),
                       std::make_move_iterator(copied_edges.end()));
        faces().insert(faces().end(), std::make_move_iterator(copied_faces.begin()),
                       std::make_move_iterator(copied_faces.end()));
        return;
    }

    offset_indices(other, n);
    const std::vector<vector3>& other_vertices = other.verts();
    vertices.insert(vertices.end(), other_vertices.begin(), other_vertices.end());
    const index_lists& other_edges = other.edges();
    edges().insert(edges().end(), other_edges.begin(), other_edges.end());
    const index_lists& other_faces = other.faces();
    faces().insert(faces().end(), other_faces.begin(), other_faces.end());
}

} // namespace quorvel
