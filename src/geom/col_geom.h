#pragma once
// Colours of geometry elements: col_val, the per-element colour maps of
// col_geom, the coloured container col_geom_v, and the colour helpers.

#include "geom.h"

#include <map>

namespace quorvel {

// Converts toward zero to an int; values beyond the int range give its ends,
// NaN gives 0.
int truncate_to_int(double x);

// Three doubles read as an RGB colour (each in [0, 1]), as a colour index
// (c1 = -1, index -c0 truncated, 0 meaning no colour), or else as no colour.
struct col_val {
    double c0 = -1.0;
    double c1 = 0.0;
    double c2 = 0.0;

    constexpr col_val() = default;
    constexpr col_val(double c0_, double c1_, double c2_) : c0(c0_), c1(c1_), c2(c2_) {}

    bool is_rgb() const {
        return c0 >= 0.0 && c0 <= 1.0 && c1 >= 0.0 && c1 <= 1.0 && c2 >= 0.0 && c2 <= 1.0;
    }
    bool is_index() const { return c1 == -1.0; }
    int index() const { return truncate_to_int(-c0); }

    friend bool operator==(const col_val&, const col_val&) = default;
};

// The colour index k as stored: (-k, -1, 0). index_col(0) is the no-colour value.
constexpr col_val index_col(int k) {
    return {-static_cast<double>(k), -1.0, 0.0};
}

// Element position to colour; a position without an entry has no colour.
using col_map = std::map<int, col_val>;

class col_geom {
  public:
    col_map vert_cols;
    col_map edge_cols;
    col_map face_cols;
};

// The colour stored for position i, or the no-colour value (0, -1, 0).
col_val get_col(const col_map& cols, int i);

// Stores an RGB colour or a colour index other than 0 for i, removes i's
// entry for index 0, and ignores any other value.
void set_col(col_map& cols, int i, const col_val& c);

// Rebuilds cols through a renumbering map (former to new position, -1 for
// removed): every kept position gets its former colour, or the default
// col_val when it had none; removed and unlisted positions lose theirs.
void renumber_cols(col_map& cols, const std::map<int, int>& renumber);
void renumber_cols(col_geom& cg, const std::map<int, int>& vert_renumber,
                   const std::map<int, int>& edge_renumber,
                   const std::map<int, int>& face_renumber);

// Adds n to every key.
void offset_cols(col_map& cols, int n);
void offset_cols(col_geom& cg, int vert_offset, int edge_offset, int face_offset);

// Adds the entries of source whose keys target lacks.
void merge_cols(col_map& target, const col_map& source);
void merge_cols(col_geom& target, const col_geom& source);

class col_geom_v : public geom_v, public col_geom {
  public:
    using geom_v::append;

    // The base deletion, after which the colours follow their elements.
    void delete_vertex(int v) override;

    // Appends geometry and colours; other keeps its shifted indices and keys.
    virtual void append(col_geom_v& other);
};

// Hue h in degrees (taken modulo 360), saturation and value in [0, 1] to
// (r, g, b).
col_val hsv_to_rgb(double h, double s, double v);

// (r, g, b) in [0, 1] to (h, s, v) with 0 <= h < 360, or h = -1 when the
// hue is undefined (black and greys).
col_val rgb_to_hsv(double r, double g, double b);

// Replaces a colour index k other than 0 by a colour of saturation s and
// value v whose hue is drawn from a generator seeded with seed + k; the same
// seed and index always give the same colour. Anything else stays as it is.
void random_index_col(col_val& c, double s, double v, int seed);

// Replaces the colour indices of cols: by the palette's entry for the index;
// else, with seed -1, by the palette's values (in key order) cycled through by
// index; else by random_index_col. With seed -1 and no palette nothing
// changes. With seed -1 and an empty palette an index stays as it is, since
// there is no colour to cycle through.
void resolve_index_cols(col_map& cols, const col_map* palette, int seed, double s,
                        double v);

} // namespace quorvel
