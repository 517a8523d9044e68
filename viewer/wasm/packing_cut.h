#pragma once
// One packing (or one polytope) cut by one hyperplane after another, as the
// viewer's module and its native comparison program both walk it: the cells
// one at a time in cell-number order, their vertices carried into the cut's
// frame, and the section polyhedron of each cell that the cut crosses.

#include "cells/cell_source.h"
#include "section/cell_topology.h"
#include "section/section_planes.h"
#include "section/section_polyhedron.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace quorvel::viewer {

class packing_cut {
  public:
    // Pack type 1 to 4 and a width of at least 1, as the caller checked.
    packing_cut(int pack_type, int width) : packing_cut(make_packing_source(pack_type, width)) {}

    // The cells of any source with at least one cell, cut with the tolerances
    // of its size (the packings' by default).
    explicit packing_cut(std::unique_ptr<cell_source> source,
                         const section_tolerance& tolerance = {})
        : source_(std::move(source)), tolerance_(tolerance) {
        facet_list facets;
        source_->facets(facets);
        source_->restart();
        source_->next(verts_, info_);
        topology_ = cell_topology(std::move(facets), verts_.size());
    }

    const cell_topology& topology() const { return topology_; }
    std::uint64_t cell_count() const { return source_->cell_count(); }

    // Calls visit(cell number, cell info, transformed vertices, section) for
    // every cell; the section, filled only for cells that the cut crosses,
    // has volume only for those it cuts with volume.
    template <class Visit> void walk(const xform4& slice, Visit&& visit) {
        source_->restart();
        for (std::size_t cell = 0;; cell++) {
            verts_.clear();
            if (!source_->next(verts_, info_))
                break;
            for (vector4& v : verts_)
                v = apply(slice, v);
            section_.clear();
            if (cell_is_crossed(verts_, tolerance_))
                cell_section(verts_, topology_, section_, tolerance_);
            visit(cell, info_, verts_, section_);
        }
    }

  private:
    std::unique_ptr<cell_source> source_;
    section_tolerance tolerance_;
    cell_topology topology_;
    // Reused from cell to cell.
    vertex_list verts_;
    cell_info info_;
    section_polyhedron section_;
};

} // namespace quorvel::viewer
