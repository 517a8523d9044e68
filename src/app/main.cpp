// quorvel: cuts a packing of 4d cells with a hyperplane and writes the 3d
// section, and every cell projected into the hyperplane's frame, as a scene.

#include "qv_opts.h"
#include "slice_driver.h"

#include <csignal>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <unistd.h>

namespace {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that no
// file the run opens is given one of them and gets what is meant for another.
// Standard output is opened for reading only: a scene written to it still
// fails, as it did on the closed descriptor, and is reported.
void open_standard_descriptors() {
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY) == -1)
            _exit(127);
}

} // namespace

int main(int argc, char* argv[]) {
    open_standard_descriptors();
    quorvel::qv_opts opts;
    try {
        if (std::optional<int> status = opts.parse_args(argc, argv))
            return *status;
        const quorvel::slice_outcome outcome = quorvel::run_slice(opts);
        if (outcome.broken_pipe) {
            // A reader that went away ends the run as the signal would have.
            std::signal(SIGPIPE, SIG_DFL);
            std::raise(SIGPIPE);
            return 1;
        }
        if (outcome.status != 0)
            return opts.error(outcome.message, outcome.context, outcome.status);
        return 0;
    } catch (const std::bad_alloc&) {
        return opts.error("out of memory");
    } catch (const std::length_error&) { // a container asked for more than it can hold
        return opts.error("out of memory");
    }
}
