#pragma once
// The range of a sweep: the offsets along the unit normal over which the
// cutting hyperplane meets a packing.

#include "../cells/cell.h"
#include "../cells/cell_source.h"
#include "../core/tolerances.h"
#include "../cells/object.h"

#include <span>

namespace quorvel {

// The hyperplane through point + t·u, u the normal scaled to length 1 (by
// normalise, so a vanishing normal is (0, 0, 0, 1)), meets the packing for
// from <= t <= to and touches it at both ends.
struct cut_range {
    double from;
    double to;
};

// For the packing of a kind and width, from its support rule (object.h): in
// constant time for every width but the pair's, whose two cells are visited.
cut_range packing_cut_range(packing_kind kind, int pack_width, const vector4& point,
                            const vector4& normal);

// For an object (the command line's -R): in constant time for a packing.
cut_range cut_range_of(const object& what, const vector4& point, const vector4& normal);

// For the cells of any source, visiting every vertex once: time grows with
// the number of cells. The source is left restarted.
cut_range cells_cut_range(cell_source& cells, const vector4& point, const vector4& normal);

// For the convex hull of any set of points, e.g. a packing's cell vertices.
cut_range points_cut_range(std::span<const vector4> points, const vector4& point,
                           const vector4& normal);

// The plane that a walk through the slice transform keeps near (cell_source::
// keep_near): the hyperplane that the transform carries onto w = 0, read from
// its w row, with a slack that covers the crossing test's tolerance and the
// rounding of the transformed w for points within extent of the origin, so
// that every cell left out is one that the test would not find crossed.
cut_plane near_cut_plane(const xform4& slice, double extent,
                         const section_tolerance& tolerance = {});

} // namespace quorvel
