#pragma once
// Every tolerance of the section and of the hull, each with what it compares
// and why. The section's tolerances are relative to the size of the object
// cut: at the size of the packings' cells they are the numbers the section has
// always used, and for an object s times that size each is scaled by the power
// of s of what it compares (s² for a product of two lengths, s³ for a 4D cross
// product of three), so that an object gives the same section at any size.

namespace quorvel {

// The radius of every packing's cells (the hypercube and the 24-cell of edge
// 2, the 16-cell of edge 2√2), and of the built-in tesseract, 16-cell, 24-cell
// and 600-cell: the size at which the section's tolerances have their base
// values.
inline constexpr double unit_radius = 2.0;

// A facet's normal comes from four of its vertices V0, V1, Vj, Vk: the 4D
// cross product N of a = V0 - V1, b = Vj - V1 and c = Vk - V1, whose length is
// the volume of the parallelepiped they span. The quadruple is accepted when
// |N| > facet_normal_ratio · |a| |b| |c|. The ratio measures how far the four
// are from lying in one plane (1 for orthogonal differences) whatever their
// size, so it is the same at every scale. The true quadruples of the packings'
// cells and of the regular polytopes have 0.07 and more; what rounding leaves
// of four vertices of one 2-face is about 1e-16 times the coordinates' size
// over the cell's (1e-8 for a cell 1e8 of its sizes from the origin or from
// the cut point), and about the hull's merging tolerance over the edge for a
// polytope given with rounded coordinates.
inline constexpr double facet_normal_ratio = 1e-5;

// The hull of a point set (polytope.h) merges pieces whose points lie within
// polytope_facet_tolerance · r of one hyperplane into one facet, r the points'
// radius (their largest distance from their centroid), and counts the points
// as spanning 4-space when they reach further than that from every
// hyperplane. Coordinates written to nine digits move points by about 1e-9 r,
// and a polytope placed 1e8 of its radii from the origin by about 1e-8 r in
// rounding alone; a true facet narrower than this would be merged away.
inline constexpr double polytope_facet_tolerance = 1e-7;

// The section's tolerances for an object of a given size.
struct section_tolerance {
    // The object's size over unit_radius: 1 for every packing, r / unit_radius
    // for a polytope of radius r.
    double scale = 1.0;
    // Two w coordinates a and b (in the slice frame, where the cut is w = 0)
    // meet the cut together when a · b < crossing, a length²: opposite signs,
    // or one of them on or very near w = 0. A cell is crossed when some vertex
    // meets it with the first vertex, a facet is cut when some vertex meets
    // it with the facet's vertex of largest |w|, and the section polyhedron
    // puts a vertex on w = 0 when it meets it with the cell's vertex of
    // largest |w|. Base 1e-12: a vertex about 1e-12 of the cell's size from
    // the cut touches it.
    double crossing = 1e-12;
    // A facet's trace on w = 0 is written from the first x, y, z component of
    // its normal N (a 4D cross product, a length³) whose size exceeds trace; a
    // facet with none lies in w = 0, or nearly, and has no trace. Base 1e-14.
    double trace = 1e-14;
    // Section edges of -E shorter than this squared length are not drawn: the
    // renderer refuses a cylinder without length. Base 1e-12.
    double visible_edge = 1e-12;

    // The tolerances of an object scale times the packings' cells' size.
    static constexpr section_tolerance at_scale(double scale) {
        return {scale, 1e-12 * scale * scale, 1e-14 * scale * scale * scale,
                1e-12 * scale * scale};
    }
    // The tolerances of a polytope of this radius.
    static constexpr section_tolerance for_radius(double radius) {
        return at_scale(radius / unit_radius);
    }

    // These tolerances where the slice frame's coordinates come from numbers
    // of up to this size (the object's and the cut point's coordinates):
    // rounding moves a vertex on the cut by about 16 units in the last place
    // of that size, and such a vertex still meets the cut with every vertex
    // of its cell (within a cell's diameter, 2 unit_radius · scale). Within
    // about 70 cells' sizes of the origin the tolerances are unchanged.
    constexpr section_tolerance for_coordinates(double magnitude) const {
        section_tolerance t = *this;
        const double rounding = 16 * 2.220446049250313e-16 * magnitude;
        const double product = rounding * (2 * unit_radius * scale);
        if (product > t.crossing)
            t.crossing = product;
        return t;
    }
};

} // namespace quorvel
