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

// Each packing's rule for choosing an entry per cell is a row of the packing
// table (cells/object.h).

} // namespace quorvel
