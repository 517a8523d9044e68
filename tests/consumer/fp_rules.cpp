// Compares the library's compiled arithmetic with the same arithmetic inlined
// from the installed headers into this program. Built with FMA instructions
// allowed, it would round differently if the library's floating-point rules
// (no contraction of a·b + c) did not travel with its target.

#include <quorvel/quorvel.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

std::uint64_t bits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

} // namespace

// The number of vectors, out of count, whose inlined squared length differs
// in any bit from the library's.
int fp_rules_mismatches(int count) {
    using namespace quorvel;
    int mismatches = 0;
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(state >> 11) / 9007199254740992.0 * 2.0 - 1.0;
    };
    for (int i = 0; i < count; i++) {
        const vector4 v(next(), next(), next(), next());
        const double library = length(v);
        const double inlined = dot(v, v);
        if (bits(std::sqrt(inlined)) != bits(library))
            mismatches++;
    }
    return mismatches;
}
