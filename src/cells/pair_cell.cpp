/*
 * Both cells come from one 24-cell builder: the turn moves vertices but keeps their order, so the
 * same facet list serves either.
 */
#include "pair_cell.h"

#include "cell24_cell.h"

namespace quorvel {

void pair_vertices(vertex_list& verts, vector4 centre) {
    // Only vertices appended from here on are turned; earlier ones stay put.
    std::size_t first = verts.size();
    cell24_vertices(verts, vector4(centre.x, centre.y, centre.z, 0.0));
    // w selects the cell and is no coordinate: 0.5, say, leaves it unturned.
    if (!(centre.w == 1.0))
        return;
    const double eighth_turn = 0.7853981633974483;
    xform4 turn = plane_rotation(vector4(0, 0, 0, 1), vector4(0, 0, 1, 0), eighth_turn);
    post_multiply(turn, plane_rotation(vector4(0, 1, 0, 0), vector4(1, 0, 0, 0), eighth_turn));
    for (std::size_t i = first; i < verts.size(); i++)
        verts[i] = apply(turn, verts[i]);
}

void build_pair_cell(vertex_list& verts, facet_list& facets, vector4 centre) {
    pair_vertices(verts, centre);
    cell24_facets(facets);
}

} // namespace quorvel
