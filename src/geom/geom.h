#pragma once
// The polyhedral geometry of 3-space: geom_if, the interface through which
// every geometry is read and changed, and geom_v, the container of its lists.

#include "../core/vector4.h"

#include <map>
#include <vector>

namespace quorvel {

class geom_if {
  public:
    // Former position to new position after the last delete_vertex, -1 for
    // an element removed; kept for derived classes holding per-element data.
    std::map<int, int> vert_renumber;
    std::map<int, int> edge_renumber;
    std::map<int, int> face_renumber;

    virtual std::vector<vector3>& verts() = 0;
    virtual std::vector<std::vector<int>>& edges() = 0;
    virtual std::vector<std::vector<int>>& faces() = 0;

    // Removes vertex v with every face and edge that uses it, shifts the
    // indices above v down by one and fills the three renumbering maps.
    // Nothing changes when v is not a vertex position.
    virtual void delete_vertex(int v);

    // Appends other's vertices, edges and faces, other's indices shifted past
    // this geometry's vertices. other keeps the shifted indices.
    virtual void append(geom_if& other);

    virtual ~geom_if() = default;

    // Read-only access for const geometries, through the same accessors.
    const std::vector<vector3>& verts() const {
        return const_cast<geom_if&>(*this).verts();
    }
    const std::vector<std::vector<int>>& edges() const {
        return const_cast<geom_if&>(*this).edges();
    }
    const std::vector<std::vector<int>>& faces() const {
        return const_cast<geom_if&>(*this).faces();
    }

  protected:
    geom_if() = default;
    geom_if(const geom_if&) = default;
    geom_if(geom_if&&) = default;
    geom_if& operator=(const geom_if&) = default;
    geom_if& operator=(geom_if&&) = default;
};

// Adds n to every vertex index in g's faces and edges, in place.
void offset_indices(geom_if& g, int n);

class geom_v : public geom_if {
  public:
    using geom_if::edges;
    using geom_if::faces;
    using geom_if::verts;

    std::vector<vector3>& verts() override { return vert_list_; }
    std::vector<std::vector<int>>& edges() override { return edge_list_; }
    std::vector<std::vector<int>>& faces() override { return face_list_; }

  private:
    std::vector<vector3> vert_list_;
    std::vector<std::vector<int>> face_list_;
    std::vector<std::vector<int>> edge_list_;
};

} // namespace quorvel
