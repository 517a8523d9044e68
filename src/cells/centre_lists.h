#pragma once
// The centres of the cells of the grid packings and of the pair, in
// cell-number order (object.h's table refers to them).

#include "cell.h"

namespace quorvel {

// n^4 centres 2 apart filling [-(n-1), n-1]^4; x changes slowest, w fastest.
centre_list hypercube_centres(int n);
// The hypercube grid points whose index sum is even.
centre_list cell24_centres(int n);
// (0, 0, 0, 0) and (0, 0, 0, 1), whatever n is.
centre_list pair_centres(int n);

} // namespace quorvel
