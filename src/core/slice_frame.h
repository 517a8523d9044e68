#pragma once
// The frame of the cutting hyperplane: the transform that carries 4-space into
// it, and the two-colour texture choice for a cell's section.

#include "vector4.h"

namespace quorvel {

// The transform that carries the hyperplane through point with the given
// normal onto w = 0. With fix_origin only the point's w is used, so the cut
// passes through (0, 0, 0, point.w).
xform4 make_slice_transform(const vector4& point, const vector4& normal, bool fix_origin);

// Texture number, 1 or 2, of a crossed cell with the (untransformed) centre in
// a packing of width pack_width; it alternates with x + y + z.
int texture_index(const vector4& centre, int pack_width);

} // namespace quorvel
