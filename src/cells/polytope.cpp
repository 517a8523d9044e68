#include "polytope.h"

#include "../geom/face_edges.h"
#include "cell24_cell.h"
#include "hypercube_cell.h"

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace quorvel {

namespace {

constexpr std::string_view builtin_names[] = {"5-cell", "8-cell", "tesseract", "16-cell",
                                              "24-cell", "120-cell", "600-cell"};

bool is_even_permutation(const std::array<int, 4>& perm) {
    int inversions = 0;
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++)
            inversions += perm[i] > perm[j];
    return inversions % 2 == 0;
}

} // namespace

void add_signed_permutations(vertex_list& out, std::array<double, 4> base, bool even_only) {
    std::array<int, 4> perm{0, 1, 2, 3};
    do {
        if (even_only && !is_even_permutation(perm))
            continue;
        for (int signs = 0; signs < 16; signs++) {
            vector4 v(0, 0, 0, 0);
            bool duplicate_sign = false;
            for (int i = 0; i < 4; i++) {
                const double c = base[perm[i]];
                const bool negate = (signs >> (3 - i)) & 1;
                duplicate_sign = duplicate_sign || (negate && c == 0.0);
                v[i] = negate ? -c : c;
            }
            if (duplicate_sign)
                continue;
            auto same = [&](const vector4& u) {
                return u.x == v.x && u.y == v.y && u.z == v.z && u.w == v.w;
            };
            if (std::none_of(out.begin(), out.end(), same))
                out.push_back(v);
        }
    } while (std::next_permutation(perm.begin(), perm.end()));
}

namespace {

vertex_list five_cell_vertices() {
    const double a = 1 / std::sqrt(10.0), b = 1 / std::sqrt(6.0), c = 1 / std::sqrt(3.0);
    return {{a, b, c, 1},
            {a, b, c, -1},
            {a, b, -2 * c, 0},
            {a, -std::sqrt(1.5), 0, 0},
            {-2 * std::sqrt(0.4), 0, 0, 0}};
}

// The 16-cell's vertices as antipodal pairs: +2 and -2 along x, then y, z, w.
vertex_list sixteen_cell_vertices() {
    vertex_list verts;
    for (int axis = 0; axis < 4; axis++)
        for (double s : {2.0, -2.0}) {
            vector4 v(0, 0, 0, 0);
            v[axis] = s;
            verts.push_back(v);
        }
    return verts;
}

const double phi = (1 + std::sqrt(5.0)) / 2;

vertex_list six_hundred_cell_vertices() {
    vertex_list verts;
    add_signed_permutations(verts, {2, 0, 0, 0}, false);
    add_signed_permutations(verts, {1, 1, 1, 1}, false);
    add_signed_permutations(verts, {phi, 1, phi - 1, 0}, true);
    return verts;
}

vertex_list hundred_twenty_cell_vertices() {
    const double sqrt5 = std::sqrt(5.0);
    const double inverse = phi - 1, inverse_square = 2 - phi, square = phi + 1;
    vertex_list verts;
    add_signed_permutations(verts, {0, 0, 2, 2}, false);
    add_signed_permutations(verts, {1, 1, 1, sqrt5}, false);
    add_signed_permutations(verts, {inverse_square, phi, phi, phi}, false);
    add_signed_permutations(verts, {inverse, inverse, inverse, square}, false);
    add_signed_permutations(verts, {0, inverse_square, 1, square}, true);
    add_signed_permutations(verts, {0, inverse, phi, sqrt5}, true);
    add_signed_permutations(verts, {inverse, 1, phi, 2}, true);
    return verts;
}

polytope_result failure(std::string text) { return {{}, std::move(text)}; }

constexpr std::string_view unmerged_error = "the hull's facets could not be merged into polyhedra";

// The length of v, scaled first so that the squares of coordinates near the
// ends of the double range neither overflow nor vanish.
double safe_length(const vector4& v) {
    double largest = 0;
    for (int i = 0; i < 4; i++)
        largest = std::fmax(largest, std::fabs(v[i]));
    if (largest == 0 || !std::isfinite(largest))
        return largest;
    return largest * length(v * (1 / largest));
}

std::string quoted(std::string_view name) {
    std::string text;
    text.reserve(name.size() + 2);
    text += '\'';
    text += name;
    text += '\'';
    return text;
}

// Whether the points span 4-space: greedy Gram-Schmidt on their differences
// from the first point, a direction counting when its residual exceeds the
// tolerance.
bool spans_four_space(const vertex_list& points, double tolerance) {
    std::array<vector4, 4> basis;
    for (int found = 0; found < 4; found++) {
        double best = 0;
        vector4 best_residual(0, 0, 0, 0);
        for (const vector4& p : points) {
            vector4 r = p - points[0];
            for (int b = 0; b < found; b++)
                r = r - basis[b] * dot(r, basis[b]);
            const double len = safe_length(r);
            if (len > best) {
                best = len;
                best_residual = r;
            }
        }
        if (!(best > tolerance))
            return false;
        basis[found] = best_residual * (1 / best);
    }
    return true;
}

// Whether the unit normals of these facets span 4-space, each counting when
// its residual after the ones before exceeds the tolerance.
bool normals_span_four_space(std::span<const int> facets, const std::vector<vector4>& normals) {
    std::array<vector4, 4> basis;
    int found = 0;
    for (int f : facets) {
        vector4 r = normals[f];
        for (int b = 0; b < found; b++)
            r = r - basis[b] * dot(r, basis[b]);
        const double len = length(r);
        if (len > polytope_facet_tolerance)
            basis[found++] = r * (1 / len);
        if (found == 4)
            return true;
    }
    return false;
}

// Qhull's facets, the pieces of the hull, in flat arrays: piece k has the
// hyperplane normals[k]·x + offsets[k] = 0 (unit normal, pointing out), the
// point indices points[point_starts[k] .. point_starts[k + 1]) as vertices
// and the pieces neighbours[neighbour_starts[k] .. neighbour_starts[k + 1]).
struct qhull_run {
    std::vector<vector4> normals;
    std::vector<double> offsets;
    std::vector<int> point_starts{0}, points;
    std::vector<int> neighbour_starts{0}, neighbours;
    std::string error;

    std::size_t size() const { return offsets.size(); }
    std::span<const int> points_of(std::size_t k) const {
        return {points.data() + point_starts[k], points.data() + point_starts[k + 1]};
    }
    std::span<const int> neighbours_of(std::size_t k) const {
        return {neighbours.data() + neighbour_starts[k],
                neighbours.data() + neighbour_starts[k + 1]};
    }
};

// The hull of the points moved by -centre and then scaled by factor, its
// pieces merged while their centrums lie within merge_distance (in the scaled
// units) of a neighbour's hyperplane; with merge_distance 0, only as its
// round-off requires.
qhull_run run_qhull(const vertex_list& points, const vector4& centre, double factor,
                    double merge_distance) {
    std::vector<coordT> coords;
    coords.reserve(points.size() * 4);
    for (const vector4& p : points)
        for (int i = 0; i < 4; i++)
            coords.push_back((p[i] - centre[i]) * factor);

    char* messages = nullptr;
    std::size_t messages_size = 0;
    std::FILE* errors = open_memstream(&messages, &messages_size);
    qhull_run run;
    if (!errors) {
        run.error = "Qhull could not start: no stream for its messages";
        return run;
    }
    qhT qh_storage;
    qhT* qh = &qh_storage;
    qh_zero(qh, errors);
    // Pre-merging with a centrum radius ('C-n') joins the simplicial pieces
    // of one facet while the hull is built, however the points' rounding has
    // tilted them; Qhull's round-off merges alone leave such pieces apart.
    // Q14 merges the pinched vertices of a duplicated ridge, on which the
    // hulls of the larger uniform polytopes otherwise fail. 'Q5' skips the
    // outer planes after merging and 'Q8' the points just inside: both only
    // measure the hull's precision or keep points that are no corners, and
    // without them merging costs about nothing.
    char command[64];
    if (merge_distance > 0)
        std::snprintf(command, sizeof command, "qhull Q14 C-%.6g Q5 Q8", merge_distance);
    else
        std::snprintf(command, sizeof command, "qhull Q14 Q5 Q8");
    const int status = qh_new_qhull(qh, 4, static_cast<int>(points.size()), coords.data(), False,
                                    command, nullptr, errors);
    if (status == 0) {
        std::vector<int> piece_of_id(qh->facet_id, -1);
        const auto facets = static_cast<std::size_t>(qh->num_facets);
        run.normals.reserve(facets);
        run.offsets.reserve(facets);
        run.point_starts.reserve(facets + 1);
        run.neighbour_starts.reserve(facets + 1);
        // Most pieces are simplices: four points and four neighbours.
        run.points.reserve(facets * 4);
        run.neighbours.reserve(facets * 4);
        facetT* facet;
        FORALLfacets {
            piece_of_id[facet->id] = static_cast<int>(run.size());
            run.normals.emplace_back(facet->normal[0], facet->normal[1], facet->normal[2],
                                     facet->normal[3]);
            run.offsets.push_back(facet->offset);
            vertexT *vertex, **vertexp;
            FOREACHvertex_(facet->vertices)
                run.points.push_back(qh_pointid(qh, vertex->point));
            run.point_starts.push_back(static_cast<int>(run.points.size()));
        }
        FORALLfacets {
            facetT *neighbor, **neighborp;
            FOREACHneighbor_(facet)
                run.neighbours.push_back(piece_of_id[neighbor->id]);
            run.neighbour_starts.push_back(static_cast<int>(run.neighbours.size()));
        }
    }
    qh_freeqhull(qh, !qh_ALL);
    int still_long = 0, total_long = 0;
    qh_memfreeshort(qh, &still_long, &total_long);
    std::fclose(errors);
    if (status != 0) {
        std::string text(messages ? messages : "");
        text = text.substr(0, text.find('\n'));
        run.error = "Qhull could not compute the hull: " + text;
    }
    std::free(messages);
    return run;
}

int find_root(std::vector<int>& parent, int i) {
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

// The points of a polygon in cyclic order, starting at its smallest index and
// running towards the smaller of its neighbours. points holds the polygon's
// vertex indices (into verts), at least three, all corners of the polygon.
polygon cyclic_polygon(const vertex_list& verts, const std::vector<int>& points) {
    vector4 centre(0, 0, 0, 0);
    for (int p : points)
        centre = centre + verts[p];
    centre = centre * (1.0 / static_cast<double>(points.size()));
    vector4 u = verts[points[0]] - centre;
    u = u * (1 / safe_length(u));
    vector4 v(0, 0, 0, 0);
    double best = 0;
    for (int p : points) {
        vector4 d = verts[p] - centre;
        d = d - u * dot(d, u);
        if (safe_length(d) > best) {
            best = safe_length(d);
            v = d * (1 / best);
        }
    }
    std::vector<std::pair<double, int>> by_angle;
    for (int p : points) {
        const vector4 d = verts[p] - centre;
        by_angle.emplace_back(std::atan2(dot(d, v), dot(d, u)), p);
    }
    std::sort(by_angle.begin(), by_angle.end());
    polygon cycle;
    for (const auto& entry : by_angle)
        cycle.push_back(entry.second);
    const auto smallest = std::min_element(cycle.begin(), cycle.end());
    std::rotate(cycle.begin(), smallest, cycle.end());
    if (cycle.back() < cycle[1])
        std::reverse(cycle.begin() + 1, cycle.end());
    return cycle;
}

std::vector<int> sorted_copy(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Whether every side of the facet's polygons is the side of exactly two of
// them: the facet is a closed polyhedral surface.
bool facet_is_closed(const facet& f, std::vector<edge_key>& sides) {
    sides.clear();
    add_polygon_sides(f, sides);
    std::sort(sides.begin(), sides.end());
    for (std::size_t i = 0; i < sides.size(); i += 2)
        if (i + 1 >= sides.size() || sides[i] != sides[i + 1] ||
            (i + 2 < sides.size() && sides[i + 2] == sides[i]))
            return false;
    return true;
}

// The polytope of Qhull's pieces; with join, neighbouring pieces on one
// hyperplane (within the tolerance, in the scaled units) are one facet.
polytope_result merged_polytope(const vertex_list& points, qhull_run run, double scaled_tolerance,
                                bool join) {
    if (!run.error.empty())
        return failure(std::move(run.error));
    const std::size_t pieces = run.size();

    // Neighbouring pieces on one hyperplane are one facet; the pieces of a
    // facet are connected through their neighbours.
    std::vector<int> parent(pieces);
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t i = 0; i < pieces; i++)
        for (int j : run.neighbours_of(i))
            if (join && length(run.normals[i] - run.normals[j]) <= polytope_facet_tolerance &&
                std::fabs(run.offsets[i] - run.offsets[j]) <= scaled_tolerance)
                parent[find_root(parent, static_cast<int>(i))] = find_root(parent, j);
    std::vector<int> group_of(pieces);
    std::vector<int> group_index(pieces, -1);
    std::vector<vector4> group_normal;
    std::vector<int> group_starts{0}; // first the sizes, repeats counted
    for (std::size_t i = 0; i < pieces; i++) {
        const int root = find_root(parent, static_cast<int>(i));
        if (group_index[root] < 0) {
            group_index[root] = static_cast<int>(group_normal.size());
            group_normal.push_back(run.normals[root]);
            group_starts.push_back(0);
        }
        group_of[i] = group_index[root];
        group_starts[group_of[i] + 1] += static_cast<int>(run.points_of(i).size());
    }
    const std::size_t groups = group_normal.size();

    // Each group's points, ascending and once: group g's are
    // group_points[group_starts[g] .. group_starts[g + 1]).
    for (std::size_t g = 0; g < groups; g++)
        group_starts[g + 1] += group_starts[g];
    std::vector<int> group_points(static_cast<std::size_t>(group_starts[groups]));
    {
        std::vector<int> fill(group_starts.begin(), group_starts.end() - 1);
        for (std::size_t i = 0; i < pieces; i++)
            for (int p : run.points_of(i))
                group_points[static_cast<std::size_t>(fill[group_of[i]]++)] = p;
    }
    // The pairs of neighbouring facets, smaller first.
    std::vector<std::array<int, 2>> adjacent;
    for (std::size_t i = 0; i < pieces; i++)
        for (int j : run.neighbours_of(i))
            if (group_of[i] < group_of[j])
                adjacent.push_back({group_of[i], group_of[j]});
    run = qhull_run{};
    // Keeps, in each group in order, the points for which keep gives an index
    // (>= 0), as that index.
    auto keep_points = [&](auto keep) {
        int at = 0;
        for (std::size_t g = 0; g < groups; g++) {
            const int first = at;
            for (int k = group_starts[g]; k < group_starts[g + 1]; k++) {
                const int kept = keep(first, at, group_points[k]);
                if (kept >= 0)
                    group_points[at++] = kept;
            }
            group_starts[g] = first;
        }
        group_starts[groups] = at;
        group_points.resize(static_cast<std::size_t>(at));
    };
    for (std::size_t g = 0; g < groups; g++)
        std::sort(group_points.begin() + group_starts[g],
                  group_points.begin() + group_starts[g + 1]);
    keep_points([&](int first, int at, int p) {
        return at > first && group_points[at - 1] == p ? -1 : p;
    });
    auto points_of_group = [&](std::size_t g) {
        return std::span<const int>(group_points.data() + group_starts[g],
                                    group_points.data() + group_starts[g + 1]);
    };

    // A point is a corner when the facets through it have normals spanning
    // 4-space; points on an edge or inside a facet are not. The facets
    // through point p are groups_at[groups_at_starts[p] ..), ascending.
    std::vector<int> groups_at_starts(points.size() + 1, 0);
    for (int p : group_points)
        groups_at_starts[p + 1]++;
    for (std::size_t p = 0; p < points.size(); p++)
        groups_at_starts[p + 1] += groups_at_starts[p];
    std::vector<int> groups_at(group_points.size());
    {
        std::vector<int> fill(groups_at_starts.begin(), groups_at_starts.end() - 1);
        for (std::size_t g = 0; g < groups; g++)
            for (int p : points_of_group(g))
                groups_at[static_cast<std::size_t>(fill[p]++)] = static_cast<int>(g);
    }
    std::vector<int> new_index(points.size(), -1);
    polytope result;
    for (std::size_t p = 0; p < points.size(); p++)
        if (normals_span_four_space({groups_at.data() + groups_at_starts[p],
                                     groups_at.data() + groups_at_starts[p + 1]},
                                    group_normal)) {
            new_index[p] = static_cast<int>(result.vertices.size());
            result.vertices.push_back(points[p]);
        }
    groups_at = {};
    // Still ascending: new_index keeps the order.
    keep_points([&](int, int, int p) { return new_index[p]; });

    // Each 2-face is where two neighbouring facets meet in three or more
    // corners. Three corners are a triangle, already in the polygons' order:
    // from the smallest towards the smaller of the other two.
    std::sort(adjacent.begin(), adjacent.end());
    adjacent.erase(std::unique(adjacent.begin(), adjacent.end()), adjacent.end());
    std::vector<std::vector<polygon>> polygons_of(groups);
    {
        std::vector<int> sides_of(groups, 0);
        for (const auto& [a, b] : adjacent) {
            sides_of[a]++;
            sides_of[b]++;
        }
        for (std::size_t g = 0; g < groups; g++)
            polygons_of[g].reserve(static_cast<std::size_t>(sides_of[g]));
    }
    std::vector<int> shared;
    for (const auto& [a, b] : adjacent) {
        shared.clear();
        const std::span<const int> in_a = points_of_group(a), in_b = points_of_group(b);
        std::set_intersection(in_a.begin(), in_a.end(), in_b.begin(), in_b.end(),
                              std::back_inserter(shared));
        if (shared.size() < 3)
            continue;
        polygons_of[a].push_back(shared.size() == 3 ? shared
                                                    : cyclic_polygon(result.vertices, shared));
        polygons_of[b].push_back(polygons_of[a].back());
    }
    adjacent = {};

    // Facets in the order of their corner sets, each one's polygons in the
    // order of their vertex sets.
    std::vector<edge_key> sides;
    std::vector<std::vector<int>> keys;
    std::vector<std::size_t> order;
    for (std::size_t g = 0; g < groups; g++) {
        facet& f = polygons_of[g];
        if (points_of_group(g).size() < 4 || f.size() < 4 || !facet_is_closed(f, sides))
            return failure(std::string(unmerged_error));
        if (std::all_of(f.begin(), f.end(), [](const polygon& p) { return p.size() == 3; })) {
            std::sort(f.begin(), f.end()); // triangles are ascending
            continue;
        }
        keys.clear();
        order.resize(f.size());
        for (const polygon& poly : f)
            keys.push_back(sorted_copy(poly));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&](std::size_t i, std::size_t j) { return keys[i] < keys[j]; });
        facet sorted;
        sorted.reserve(f.size());
        for (std::size_t k : order)
            sorted.push_back(std::move(f[k]));
        f = std::move(sorted);
    }
    order.resize(groups);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        const std::span<const int> a = points_of_group(i), b = points_of_group(j);
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    });
    result.facets.reserve(groups);
    for (std::size_t g : order)
        result.facets.push_back(std::move(polygons_of[g]));
    return {std::move(result), ""};
}

} // namespace

std::span<const std::string_view> builtin_polytope_names() { return builtin_names; }

vertex_list builtin_polytope_vertices(std::string_view name) {
    if (name == "5-cell")
        return five_cell_vertices();
    vertex_list verts;
    if (name == "8-cell" || name == "tesseract")
        hypercube_vertices(verts, vector4(0, 0, 0, 0));
    else if (name == "16-cell")
        verts = sixteen_cell_vertices();
    else if (name == "24-cell")
        cell24_vertices(verts, vector4(0, 0, 0, 0));
    else if (name == "120-cell")
        verts = hundred_twenty_cell_vertices();
    else if (name == "600-cell")
        verts = six_hundred_cell_vertices();
    return verts;
}

polytope_result convex_hull_polytope(const vertex_list& points) {
    if (points.size() < 5)
        return failure(std::to_string(points.size()) +
                       (points.size() == 1 ? " point" : " points") +
                       ": a polytope needs at least five");
    const vector4 centroid = vertex_centroid(points);
    const double radius = polytope_radius(points);
    // Qhull multiplies four coordinates at a time; beyond these bounds its
    // products overflow or vanish.
    double largest = 0;
    for (const vector4& p : points)
        for (int i = 0; i < 4; i++) {
            if (!std::isfinite(p[i]))
                return failure("a coordinate is not a finite number");
            largest = std::fmax(largest, std::fabs(p[i]));
        }
    if (largest > polytope_coordinate_limit)
        return failure("a coordinate is too large for the hull (more than 1e50)");
    const double tolerance = polytope_facet_tolerance * radius;
    if (!spans_four_space(points, tolerance))
        return failure("the points do not span 4-space");
    if (radius < 1 / polytope_coordinate_limit)
        return failure("the points are too close together for the hull (all within 1e-50)");

    // Qhull works on the points about their centroid, scaled by a power of
    // two (exactly) to a radius between 1 and 2, so that its round-off is
    // that of the polytope's own size, not of its place.
    const double factor = std::ldexp(1.0, -std::ilogb(radius));
    const double scaled_tolerance = polytope_facet_tolerance * (radius * factor);
    polytope_result merged =
        merged_polytope(points, run_qhull(points, centroid, factor, scaled_tolerance),
                        scaled_tolerance, true);
    if (merged.error != unmerged_error)
        return merged;
    // Pre-merged pieces of nearly degenerate points (as many random points
    // make) can share corners in ways no polyhedra do. The hull is then
    // Qhull's without pre-merging, each of its pieces a facet.
    return merged_polytope(points, run_qhull(points, centroid, factor, 0), scaled_tolerance,
                           false);
}

polytope_result builtin_polytope(std::string_view name) {
    const vertex_list verts = builtin_polytope_vertices(name);
    if (verts.empty())
        return failure(quoted(name) + " is not a built-in polytope");
    return convex_hull_polytope(verts);
}

} // namespace quorvel
