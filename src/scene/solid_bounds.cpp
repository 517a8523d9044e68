#include "solid_bounds.h"

#include "../core/text_out.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorvel {

namespace {

// The value that "%.6g" writes and a reader reads back.
double as_written(double value) {
    char text[32];
    char* end = format_double(text, text + sizeof text, value, 6, std::chars_format::general);
    double read = value;
    std::from_chars(text, end, read);
    return read;
}


} // namespace

solid_box section_solid_box(const section_polyhedron& section, const plane_list& planes,
                            const section_tolerance& tolerance) {
    solid_box box;
    if (section.vertices.empty())
        return box;
    box.min = box.max = section.vertices[0];
    vector3 centre;
    for (const vector3& v : section.vertices) {
        for (int i = 0; i < 3; i++) {
            box.min[i] = std::min(box.min[i], v[i]);
            box.max[i] = std::max(box.max[i], v[i]);
        }
        centre = centre + v;
    }
    box.bounded = true;
    if (!section.has_volume)
        return box;
    centre = centre * (1.0 / static_cast<double>(section.vertices.size()));

    double reach = 0; // R
    for (const vector3& v : section.vertices)
        reach = std::max(reach, length(v - centre));
    double inner = INFINITY; // r
    double shift = 0;        // a
    double turn = 0;         // b
    for (const plane& pl : planes) {
        const vector3& n = pl.normal;
        const double d = pl.offset();
        const double r = d - dot(n, centre);
        inner = std::min(inner, r);
        const vector3 written(as_written(n.x), as_written(n.y), as_written(n.z));
        const double size = length(written);
        if (!(size > 0))
            return solid_box{};
        const vector3 unit = written * (1 / size);
        turn = std::max(turn, length(unit - n));
        // The renderer scales the normal to length 1; whether it scales the
        // distance with it or not, the bound holds for both.
        const double written_d = as_written(d);
        for (double distance : {written_d, written_d / size, written_d * size})
            shift = std::max(shift, std::fabs((distance - dot(unit, centre)) - r));
    }
    // Rounding in the sums above is far below the margin; a few units of
    // the last digit of the coordinates cover it.
    const double slack = 1e-13 * (tolerance.scale + reach + length(centre));
    shift += slack;
    turn += 1e-15;
    if (!(inner - turn * reach > 0))
        return solid_box{};
    const double grow = (shift + turn * reach) / (inner - turn * reach);
    for (int i = 0; i < 3; i++) {
        box.min[i] -= grow * (centre[i] - box.min[i]) + slack;
        box.max[i] += grow * (box.max[i] - centre[i]) + slack;
    }
    return box;
}

} // namespace quorvel
