#include "centre_lists.h"

#include "cell24_cell.h"
#include "hypercube_cell.h"
#include "pair_cell.h"
#include "sixteen_cell.h"

#include <limits>
#include <new>

namespace quorvel {

namespace {

// Grid points of the width-n packing in the order x, y, z, w (w fastest): all
// of them for the hypercubes (pack type 1), those whose index sum is even for
// the 24-cells (pack type 2).
centre_list grid_centres(int n, int pack_type) {
    const bool even_only = pack_type == 2;
    centre_list centres;
    std::size_t count = centre_count(pack_type, n);
    if (n > 0 && count == 0)
        throw std::bad_alloc();
    centres.reserve(count);
    vector4 o = vector4(1.0, 1.0, 1.0, 1.0) * -1.0 * static_cast<double>(n - 1);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < n; k++)
                for (int l = 0; l < n; l++) {
                    if (even_only && (i + j + k + l) % 2 != 0)
                        continue;
                    vector4 index(i, j, k, l);
                    centres.push_back(index * 2.0 + o);
                }
    return centres;
}

} // namespace

centre_list hypercube_centres(int n) { return grid_centres(n, 1); }

centre_list cell24_centres(int n) { return grid_centres(n, 2); }

centre_list pair_centres(int) {
    return {vector4(0.0, 0.0, 0.0, 0.0), vector4(0.0, 0.0, 0.0, 1.0)};
}

std::size_t centre_count(int pack_type, int n) {
    if (pack_type == 3)
        return 2;
    if (pack_type == 4)
        return sixteen_cell_count(n);
    if (n < 1)
        return 0;
    std::size_t side = static_cast<std::size_t>(n);
    std::size_t count = 1;
    for (int i = 0; i < 4; i++) {
        if (count > std::numeric_limits<std::size_t>::max() / side)
            return 0;
        count *= side;
    }
    return pack_type == 2 ? (count + 1) / 2 : count;
}

const packing& packing_for(int pack_type) {
    static const packing table[] = {
        {hypercube_centres, build_hypercube_cell, hypercube_vertices, hypercube_facets},
        {cell24_centres, build_24cell_cell, cell24_vertices, cell24_facets},
        {pair_centres, build_pair_cell, pair_vertices, cell24_facets},
    };
    return table[pack_type >= 1 && pack_type <= 3 ? pack_type - 1 : 0];
}

} // namespace quorvel
