#pragma once
// The frame of the cutting hyperplane: the transform that carries 4-space into
// it.

#include "vector4.h"

namespace quorvel {

// The transform that carries the hyperplane through point with the given
// normal onto w = 0. With fix_origin only the point's w is used, so the cut
// passes through (0, 0, 0, point.w). The same arguments give the same bits
// on every call.
xform4 make_slice_transform(const vector4& point, const vector4& normal, bool fix_origin);

} // namespace quorvel
