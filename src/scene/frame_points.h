#pragma once
// The points that a camera must fit to show a set of points whole: the
// vertices of their convex hull, since what lies inside the hull lies inside
// any view that holds them. Points come one at a time; whenever many have
// come since the last reduction they are cut down to the hull's vertices
// again, so that memory stays with the hull rather than the input.

#include "../core/vector4.h"

#include <vector>

namespace quorvel {

class frame_points {
  public:
    void add(const vector3& p) {
        points_.push_back(p);
        if (points_.size() >= next_reduction_)
            reduce();
    }

    // The vertices of the hull of every point added (in no set order); for
    // points that span no volume, the corners of their box. Empty when none
    // were added.
    const std::vector<vector3>& finish() {
        reduce();
        return points_;
    }

  private:
    void reduce();

    std::vector<vector3> points_;
    std::vector<double> coords_; // Qhull's input, reused
    std::size_t next_reduction_ = 4096;
};

} // namespace quorvel
