#include "cell_source.h"

#include "../core/slice_frame.h"
#include "centre_lists.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

double box_support(const vector4& u) {
    return ((std::fabs(u.x) + std::fabs(u.y)) + std::fabs(u.z)) + std::fabs(u.w);
}

double axis_support(const vector4& u) {
    return std::fmax(std::fmax(std::fabs(u.x), std::fabs(u.y)),
                     std::fmax(std::fabs(u.z), std::fabs(u.w)));
}

cell_run near_run(const cut_plane& plane, const vector4& first, double step, int count,
                  double support) {
    const vector4& u = plane.unit_normal;
    const double a = dot(u, first) - plane.offset;
    const double b = step * u.w;
    const double r = support + plane.slack;
    if (b == 0.0)
        return std::fabs(a) <= r ? cell_run{0, count} : cell_run{};
    double lo = (-r - a) / b, hi = (r - a) / b;
    if (b < 0.0)
        std::swap(lo, hi);
    if (!(lo <= hi)) // not a number: keep the whole line
        return {0, count};
    // Rounded outwards, and clamped before the conversion.
    const double from = std::max(0.0, std::floor(lo));
    const double to = std::min(static_cast<double>(count), std::floor(hi) + 1.0);
    if (!(from < to))
        return {};
    return {static_cast<int>(from), static_cast<int>(to)};
}

namespace {

// The centres of the grid packings in the centre lists' order, from a cursor
// of four grid indices (w fastest) instead of a list. Kept near a plane, each
// line of cells along w is cut down to its run near the plane.
class grid_source : public cell_source {
  public:
    grid_source(int pack_type, int n)
        : pack_(packing_for(pack_type)), pack_type_(pack_type), n_(n),
          even_only_(pack_type == 2) {
        restart();
    }

    std::uint64_t cell_count() const override { return centre_count(pack_type_, n_); }
    void facets(facet_list& facets) const override { pack_.facets(facets); }
    void bounds(vector4& low, vector4& high) const override {
        // Hypercube vertices lie 1 from their centres along each axis,
        // 24-cell vertices up to 2.
        const double reach = (n_ - 1) + reach_;
        low = vector4(-reach, -reach, -reach, -reach);
        high = vector4(reach, reach, reach, reach);
    }

    void restart() override {
        index_[0] = index_[1] = index_[2] = 0;
        const cell_run run = line_run();
        index_[3] = run.from - 1;
        line_end_ = run.to;
    }
    void keep_near(const std::optional<cut_plane>& plane) override { near_ = plane; }

    bool next(vertex_list& verts, cell_info& info) override {
        do {
            if (!advance())
                return false;
        } while (even_only_ && (index_[0] + index_[1] + index_[2] + index_[3]) % 2 != 0);
        info.centre = centre_at(index_[3]);
        info.texture = texture_index(info.centre, n_);
        const std::uint64_t side = static_cast<std::uint64_t>(n_);
        const std::uint64_t line =
            (static_cast<std::uint64_t>(index_[0]) * side + static_cast<std::uint64_t>(index_[1])) *
                side +
            static_cast<std::uint64_t>(index_[2]);
        const auto w = static_cast<std::uint64_t>(index_[3]);
        // Of the 24-cells' grid only the points of even index sum count: with
        // an odd side they are the even linear indices, with an even side
        // half of every line.
        info.number = !even_only_ ? line * side + w
                      : n_ % 2 != 0 ? (line * side + w) / 2
                                    : line * (side / 2) + w / 2;
        pack_.vertices(verts, info.centre);
        return true;
    }

  private:
    vector4 centre_at(int w) const {
        const vector4 offset = vector4(1.0, 1.0, 1.0, 1.0) * -1.0 * static_cast<double>(n_ - 1);
        const vector4 grid(index_[0], index_[1], index_[2], w);
        return grid * 2.0 + offset;
    }

    // The run of the current line that the walk visits.
    cell_run line_run() const {
        if (!near_)
            return {0, n_};
        // Hypercube vertices are the box's corners; 24-cell vertices are
        // (±1, ±1, ±1, ±1) and ±2 along an axis.
        const vector4& u = near_->unit_normal;
        const double support = pack_type_ == 1 ? box_support(u)
                                               : std::fmax(box_support(u), 2.0 * axis_support(u));
        return near_run(*near_, centre_at(0), 2.0, n_, support);
    }

    // Steps the cursor; false once it has passed the last grid point.
    bool advance() {
        if (++index_[3] < line_end_)
            return true;
        while (next_line()) {
            const cell_run run = line_run();
            if (run.from < run.to) {
                index_[3] = run.from;
                line_end_ = run.to;
                return true;
            }
        }
        line_end_ = 0; // stays past the end
        return false;
    }

    // Steps to the next line along w; false past the last.
    bool next_line() {
        if (index_[0] >= n_)
            return false;
        for (int axis = 2; axis >= 0; axis--) {
            if (++index_[axis] < n_)
                return true;
            if (axis > 0)
                index_[axis] = 0;
        }
        index_[0] = n_;
        return false;
    }

    const packing& pack_;
    int pack_type_;
    int n_;
    bool even_only_;
    double reach_ = pack_type_ == 1 ? 1.0 : 2.0; // of a cell's box from its centre
    std::optional<cut_plane> near_;
    int index_[4];
    int line_end_ = 0;
};

// Pack type 3: two fixed cells, whatever the width; the width still chooses
// the texture parity.
class pair_source : public cell_source {
  public:
    explicit pair_source(int n) : n_(n) {}

    std::uint64_t cell_count() const override { return 2; }
    void facets(facet_list& facets) const override { packing_for(3).facets(facets); }
    void bounds(vector4& low, vector4& high) const override {
        // Both 24-cells have circumradius 2 about the origin (the second is
        // built at (0, 0, 0, 0) and then turned).
        low = vector4(-2, -2, -2, -2);
        high = vector4(2, 2, 2, 2);
    }
    void restart() override { next_ = 0; }
    bool next(vertex_list& verts, cell_info& info) override {
        if (next_ >= centres_.size())
            return false;
        info.number = next_;
        info.centre = centres_[next_++];
        info.texture = texture_index(info.centre, n_);
        packing_for(3).vertices(verts, info.centre);
        return true;
    }

  private:
    int n_;
    centre_list centres_ = pair_centres(0);
    std::size_t next_ = 0;
};

} // namespace

std::unique_ptr<cell_source> make_packing_source(int pack_type, int n) {
    if (pack_type == 3)
        return std::make_unique<pair_source>(n);
    if (pack_type == 4)
        return make_sixteen_cell_source(n);
    return std::make_unique<grid_source>(pack_type == 2 ? 2 : 1, n);
}

} // namespace quorvel
