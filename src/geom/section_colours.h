#pragma once
// The colours of the section solids, shared by the scene's per-cell colouring,
// the mesh files and the viewer: the two texture classes in the render
// wrapper's orange and light blue, and a fixed palette for colouring each
// cell on its own so that neighbours differ.

#include "../core/vector4.h"

#include <array>
#include <cstddef>

namespace quorvel {

struct rgb_colour {
    double r, g, b;
};

// Texture class 1 (tx1) and 2 (tx2).
inline constexpr rgb_colour section_class_colour[2] = {
    {1.0, 0.52, 0.08},
    {0.35, 0.80, 0.95},
};

// Sixteen colours, distinct in hue and lightness.
inline constexpr std::array<rgb_colour, 16> section_palette = {{
    {0.90, 0.30, 0.24},
    {0.20, 0.55, 0.85},
    {0.95, 0.75, 0.10},
    {0.30, 0.70, 0.35},
    {0.60, 0.35, 0.75},
    {0.95, 0.55, 0.20},
    {0.15, 0.75, 0.75},
    {0.85, 0.40, 0.60},
    {0.55, 0.75, 0.20},
    {0.35, 0.40, 0.80},
    {0.80, 0.60, 0.40},
    {0.45, 0.85, 0.60},
    {0.55, 0.20, 0.25},
    {0.95, 0.90, 0.55},
    {0.15, 0.35, 0.45},
    {0.60, 0.60, 0.60},
}};

// Entry k of the palette, counted round.
inline const rgb_colour& cell_palette_colour(std::size_t k) {
    return section_palette[k % section_palette.size()];
}

// The palette entry of the cell with this (untransformed) centre in a packing
// of the type and width, chosen so that any two cells that touch, even at a
// single vertex, differ; so do their sections wherever they meet.
//
// With grid indices k = (centre + width - 1) / 2 (x, y, z, w):
// - hypercubes: the parities of the four
//   indices. Touching hypercubes differ by at most 1 in every index and by 1
//   in some index, so some parity differs. (Sixteen meet at a vertex, so no
//   palette of fewer colours would do.)
// - 24-cells, centres with an even index sum: the parities of the x, y and z
//   indices and the parity of half the index sum. Touching 24-cells differ
//   by a permutation of (±1, ±1, 0, 0), (±2, 0, 0, 0) or (±1, ±1, ±1, ±1);
//   the first and last change an x, y or z parity (a change of only the
//   w index is odd), the middle changes half the sum by 1.
// - the two-cell arrangement: entries 0 and 1.
// - 16-cells: sixteen cells meet at a vertex around the hypercube centres and
//   eight more around removed corners, more than sixteen colours, so here
//   cells that share a facet differ. Those on the hypercube centres share
//   facets with their grid neighbours, whose index sum has the other parity,
//   and with cells on removed corners; they take entries 0 to 7 (the index
//   sum's parity, then the x and y index parities), the cells on removed
//   corners, which share facets only with the others, entries 8 to 15.
std::size_t section_colour_index(const vector4& centre, int pack_type, int pack_width);

} // namespace quorvel
