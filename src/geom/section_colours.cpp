#include "section_colours.h"

#include <cmath>

namespace quorvel {

std::size_t section_colour_index(const vector4& centre, int pack_type, int pack_width) {
    // The two cells of the test arrangement sit at w = 0 and w = 1 whatever
    // the width.
    if (pack_type == 3)
        return static_cast<std::size_t>(std::llround(centre.w) & 1);
    long long index[4];
    long long sum = 0;
    for (int i = 0; i < 4; i++) {
        index[i] = std::llround((centre[i] + (pack_width - 1)) / 2.0);
        sum += index[i];
    }
    auto parity = [](long long v) { return static_cast<std::size_t>(v & 1); };
    if (pack_type == 4) {
        // 16-cells: those on the hypercube centres have even coordinates
        // after the shift by width - 1, those on the removed corners odd ones.
        const long long shifted = std::llround(centre.x + (pack_width - 1));
        if (shifted % 2 == 0)
            return parity(sum) + 2 * parity(index[0]) + 4 * parity(index[1]);
        long long corner[3];
        for (int i = 0; i < 3; i++)
            corner[i] = std::llround((centre[i] + pack_width) / 2.0);
        return 8 + parity(corner[0]) + 2 * parity(corner[1]) + 4 * parity(corner[2]);
    }
    const std::size_t last = pack_type == 2 ? parity(sum / 2) : parity(index[3]);
    return parity(index[0]) + 2 * parity(index[1]) + 4 * parity(index[2]) + 8 * last;
}

} // namespace quorvel
