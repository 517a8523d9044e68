#include "section_colours.h"

#include <cmath>

namespace quorvel {

namespace {

// The nearest whole number to x (halves away from 0) modulo 4, as 0 to 3:
// exact for every finite x, which a conversion to an integer type is not
// beyond its range (a polytope's centre may lie anywhere).
int residue_of_nearest(double x) {
    const double r = std::fmod(std::round(x), 4.0);
    return static_cast<int>(r < 0 ? r + 4 : r);
}

} // namespace

std::size_t section_colour_index(const vector4& centre, int pack_type, int pack_width) {
    auto parity = [](int v) { return static_cast<std::size_t>(v & 1); };
    // The two cells of the test arrangement sit at w = 0 and w = 1 whatever
    // the width.
    if (pack_type == 3)
        return parity(residue_of_nearest(centre.w));
    int index[4]; // modulo 4
    int sum = 0;
    for (int i = 0; i < 4; i++) {
        index[i] = residue_of_nearest((centre[i] + (pack_width - 1)) / 2.0);
        sum += index[i];
    }
    if (pack_type == 4) {
        // 16-cells: those on the hypercube centres have even coordinates
        // after the shift by width - 1, those on the removed corners odd ones.
        if (parity(residue_of_nearest(centre.x + (pack_width - 1))) == 0)
            return parity(sum) + 2 * parity(index[0]) + 4 * parity(index[1]);
        int corner[3];
        for (int i = 0; i < 3; i++)
            corner[i] = residue_of_nearest((centre[i] + pack_width) / 2.0);
        return 8 + parity(corner[0]) + 2 * parity(corner[1]) + 4 * parity(corner[2]);
    }
    // Half the index sum for 24-cells, whose sum is even: its parity is that
    // of the sum modulo 4, halved.
    const std::size_t last = pack_type == 2 ? parity((sum % 4) / 2) : parity(index[3]);
    return parity(index[0]) + 2 * parity(index[1]) + 4 * parity(index[2]) + 8 * last;
}

} // namespace quorvel
