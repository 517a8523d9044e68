// quorvel: cuts a packing of 4d cells with a hyperplane and writes the 3d
// section, and every cell projected into the hyperplane's frame, as a scene.

#include "qv_opts.h"
#include "slice_driver.h"

#include <new>
#include <stdexcept>

int main(int argc, char* argv[]) {
    quorvel::qv_opts opts;
    try {
        opts.parse_args(argc, argv);
        return quorvel::run_slice(opts);
    } catch (const std::bad_alloc&) {
        opts.error_exit("out of memory");
    } catch (const std::length_error&) { // a container asked for more than it can hold
        opts.error_exit("out of memory");
    }
}
