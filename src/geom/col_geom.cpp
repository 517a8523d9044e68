/*
 * Keeps element colours in step with the geometry and converts between colour forms. Colours live
 * in maps keyed by element position, so whatever renumbers or appends elements must move the keys
 * as well: col_geom_v does this around the geom_v operations. A colour may also be an index, which
 * resolve_index_cols replaces from a palette or with a repeatable random hue made by hsv_to_rgb.
 */
#include "col_geom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quorvel {

namespace {

// The linear congruential generator of the C standard's sample rand(), so that
// generated colours are the same on every platform: x = x * 1103515245 + 12345
// (mod 2^32), giving bits 16 to 30 of x, a value from 0 to 32767.
class colour_random {
  public:
    explicit colour_random(std::uint32_t seed) : state_(seed) {}
    int next() {
        // Unsigned arithmetic wraps, which supplies the mod 2^32. From state 1 this gives
        // 1103527590, and next returns 16838.
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ / 65536u) % 32768u);
    }

  private:
    std::uint32_t state_;
};

} // namespace

// The NaN and range tests must precede the cast, which is undefined for values that an int cannot
// hold.
int truncate_to_int(double x) {
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

col_val get_col(const col_map& cols, int i) {
    auto found = cols.find(i);
    return found != cols.end() ? found->second : index_col(0);
}

void set_col(col_map& cols, int i, const col_val& c) {
    // Absence already means no colour, so that value is not stored. The index is truncated first,
    // so c0 = -0.5 with c1 = -1 also erases.
    if (c.is_index() && c.index() == 0)
        cols.erase(i);
    else if (c.is_rgb() || c.is_index())
        cols[i] = c;
}

void renumber_cols(col_map& cols, const std::map<int, int>& renumber) {
    col_map renumbered;
    // Walks the renumbering, not the colours, so a kept element without a colour gains an explicit
    // default entry. With 0→0, 1→-1, 2→1 and a colour only at 2, the result has the default at 0
    // and that colour at 1.
    for (const auto& [former, now] : renumber) {
        if (now == -1) continue;
        auto found = cols.find(former);
        renumbered[now] = found != cols.end() ? found->second : col_val();
    }
    cols.swap(renumbered);
}

void renumber_cols(col_geom& cg, const std::map<int, int>& vert_renumber,
                   const std::map<int, int>& edge_renumber,
                   const std::map<int, int>& face_renumber) {
    renumber_cols(cg.vert_cols, vert_renumber);
    renumber_cols(cg.edge_cols, edge_renumber);
    renumber_cols(cg.face_cols, face_renumber);
}

void offset_cols(col_map& cols, int n) {
    // Moving the nodes keeps their values in place; a shift keeps the order.
    col_map shifted;
    // A second map is needed because shifted keys could meet unshifted ones: with n = 1, key 0
    // would land on an existing key 1.
    while (!cols.empty()) {
        auto node = cols.extract(cols.begin());
        node.key() += n;
        shifted.insert(shifted.end(), std::move(node));
    }
    cols.swap(shifted);
}

void offset_cols(col_geom& cg, int vert_offset, int edge_offset, int face_offset) {
    offset_cols(cg.vert_cols, vert_offset);
    offset_cols(cg.edge_cols, edge_offset);
    offset_cols(cg.face_cols, face_offset);
}

void merge_cols(col_map& target, const col_map& source) {
    // Insertion into a map leaves existing keys alone, so target's colour wins where both have
    // one.
    target.insert(source.begin(), source.end());
}

void merge_cols(col_geom& target, const col_geom& source) {
    merge_cols(target.vert_cols, source.vert_cols);
    merge_cols(target.edge_cols, source.edge_cols);
    merge_cols(target.face_cols, source.face_cols);
}

void col_geom_v::delete_vertex(int v) {
    // Outside the list the renumbering maps still describe an earlier
    // deletion, which must not be applied to the colours again.
    if (v < 0 || v >= static_cast<int>(verts().size())) return;
    // Must come first, since it brings up to date the three maps that the next call reads.
    geom_v::delete_vertex(v);
    renumber_cols(*this, vert_renumber, edge_renumber, face_renumber);
}

void col_geom_v::append(col_geom_v& other) {
    // Appending to itself would shift the very keys and lists being extended, so a copy plays the
    // part of other.
    if (&other == this) {
        col_geom_v copy(*this);
        append(copy);
        return;
    }
    // The counts must be read before geom_v::append lengthens the lists. With 8 vertices already
    // here, other's vertex colour 0 moves to key 8, where its vertex will stand.
    offset_cols(other, static_cast<int>(verts().size()), static_cast<int>(edges().size()),
                static_cast<int>(faces().size()));
    geom_v::append(other);
    merge_cols(*this, other);
}

col_val hsv_to_rgb(double h, double s, double v) {
    // Grey needs no hue, so the -1 that rgb_to_hsv returns for greys is accepted here.
    if (s == 0.0) return {v, v, v};
    // Hues 360 and above, or below 0, name the same colours as their
    // remainder; the six sectors must not run past the last.
    double hue = std::fmod(h, 360.0);
    // fmod of an infinite hue is NaN, which must not reach the int cast below.
    if (!std::isfinite(hue)) hue = 0.0;
    const double sector = hue / 60.0;
    const double sector_floor = std::floor(sector);
    const double f = sector - sector_floor;
    // The remainder of a negative number is negative in C++, hence the added 6. Hue -30 has sector
    // -0.5, floor -1 and f 0.5, and so falls in sector 5, as 330 does.
    const int i = (static_cast<int>(sector_floor) % 6 + 6) % 6;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    switch (i) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

col_val rgb_to_hsv(double r, double g, double b) {
    const double v = std::max({r, g, b});
    const double d = v - std::min({r, g, b});
    const double s = v != 0.0 ? d / v : 0.0;
    if (s == 0.0) return {-1.0, s, v};
    double h;
    // v is a copy of one component, so exact comparison is enough, and d is not 0 here. For (0.2,
    // 0.4, 0.6) blue is largest: 4 + (0.2 - 0.4) / 0.4 = 3.5, or 210 degrees.
    if (r == v)
        h = (g - b) / d;
    else if (g == v)
        h = 2.0 + (b - r) / d;
    else
        h = 4.0 + (r - g) / d;
    h *= 60.0;
    if (h < 0.0) h += 360.0;
    // A hue just below 0 can round to 360 when moved up.
    if (h >= 360.0) h = 0.0;
    return {h, s, v};
}

void random_index_col(col_val& c, double s, double v, int seed) {
    if (!c.is_index()) return;
    const int k = c.index();
    if (k == 0) return;
    // Adding as unsigned lets a negative or large seed wrap without undefined behaviour. Seed 0
    // with index 1 draws 16838, a hue of about 185 degrees.
    colour_random random(static_cast<std::uint32_t>(seed) +
                         static_cast<std::uint32_t>(k));
    const int r = random.next();
    c = hsv_to_rgb(r * 360.0 / 32767.0, s, v);
}

void resolve_index_cols(col_map& cols, const col_map* palette, int seed, double s,
                        double v) {
    if (seed == -1 && !palette) return;
    std::vector<col_val> cycle;
    if (seed == -1)
        for (const auto& entry : *palette)
            cycle.push_back(entry.second);

    for (auto& entry : cols) {
        col_val& c = entry.second;
        if (!c.is_index()) continue;
        const int k = c.index();
        if (palette) {
            auto found = palette->find(k);
            if (found != palette->end()) {
                // The palette's value is taken as it is, even if it is itself an index; it is not
                // looked up again.
                c = found->second;
                continue;
            }
            if (seed == -1) {
                // The cast keeps the subscript in range for a negative index. With three palette
                // colours, index 7 takes the one at place 1.
                if (!cycle.empty()) c = cycle[static_cast<unsigned>(k) % cycle.size()];
                continue;
            }
        }
        random_index_col(c, s, v, seed);
    }
}

} // namespace quorvel
