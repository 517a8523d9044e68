#pragma once
// The slice driver: opens the output, builds the slice transform, walks the
// cells of the packing and writes the scene (and with -O the OFF file).

#include "qv_opts.h"

namespace quorvel {

// Runs the whole slice for parsed options; returns the exit status. Errors
// end through the options' error_exit.
int run_slice(const qv_opts& opts);

} // namespace quorvel
