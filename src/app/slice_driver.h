#pragma once
// The slice driver: opens the outputs, builds the slice transform, visits the
// cells of the packing one at a time and writes the scene (and with -O the
// OFF file).

#include "qv_opts.h"

#include <string>

namespace quorvel {

// How a run ended. The driver prints only the run's warnings; the caller
// reports the error and ends the program.
struct slice_outcome {
    int status = 0;           // the exit status
    std::string message;      // the error, when status is not 0
    std::string context;      // its context: an option letter, an operand, or empty
    bool broken_pipe = false; // the scene's reader went away: end as SIGPIPE would
};

// Runs the whole slice for parsed options.
slice_outcome run_slice(const qv_opts& opts);

} // namespace quorvel
