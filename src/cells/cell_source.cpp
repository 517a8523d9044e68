#include "cell_source.h"

#include "../core/slice_frame.h"
#include "centre_lists.h"

namespace quorvel {

namespace {

// The centres of the grid packings in the centre lists' order, from a cursor
// of four grid indices (w fastest) instead of a list.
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
        const double reach = (n_ - 1) + (pack_type_ == 1 ? 1.0 : 2.0);
        low = vector4(-reach, -reach, -reach, -reach);
        high = vector4(reach, reach, reach, reach);
    }

    void restart() override {
        index_[0] = index_[1] = index_[2] = 0;
        index_[3] = -1;
    }

    bool next(vertex_list& verts, cell_info& info) override {
        do {
            if (!advance())
                return false;
        } while (even_only_ && (index_[0] + index_[1] + index_[2] + index_[3]) % 2 != 0);
        const vector4 offset = vector4(1.0, 1.0, 1.0, 1.0) * -1.0 * static_cast<double>(n_ - 1);
        const vector4 grid(index_[0], index_[1], index_[2], index_[3]);
        info.centre = grid * 2.0 + offset;
        info.texture = texture_index(info.centre, n_);
        pack_.vertices(verts, info.centre);
        return true;
    }

  private:
    // Steps the cursor; false once it has passed the last grid point.
    bool advance() {
        for (int axis = 3; axis >= 0; axis--) {
            if (++index_[axis] < n_)
                return true;
            if (axis > 0)
                index_[axis] = 0;
        }
        index_[0] = n_; // stays past the end
        return false;
    }

    const packing& pack_;
    int pack_type_;
    int n_;
    bool even_only_;
    int index_[4];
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
