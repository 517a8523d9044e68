/*
 * Keeps a growing point set down to the points that decide its extent: add collects, and reduce
 * swaps the collection for its Qhull hull vertices or, where Qhull fails, its box corners. Each
 * reduction works from the survivors of the last one plus the points added since.
 */
#include "frame_points.h"

#include <libqhull_r/qhull_ra.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvel {

namespace {

// The eight corners of the points' box, fewer where it is flat.
void box_corners(std::vector<vector3>& points) {
    vector3 low = points[0], high = points[0];
    for (const vector3& p : points)
        for (int a = 0; a < 3; a++) {
            low[a] = std::fmin(low[a], p[a]);
            high[a] = std::fmax(high[a], p[a]);
        }
    points.clear();
    // Corner 5, binary 101, takes high x, low y and high z. A box flat in z makes corners 4 to 7
    // repeat 0 to 3, so four remain.
    for (int corner = 0; corner < 8; corner++) {
        const vector3 c(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                        corner & 4 ? high.z : low.z);
        if (std::find_if(points.begin(), points.end(), [&](const vector3& q) {
                return q.x == c.x && q.y == c.y && q.z == c.z;
            }) == points.end())
            points.push_back(c);
    }
}

} // namespace

void frame_points::reduce() {
    // Returning here also keeps an empty list from box_corners, which reads points[0].
    if (points_.size() <= 8) {
        next_reduction_ = 4096;
        return;
    }
    coords_.clear();
    for (const vector3& p : points_)
        coords_.insert(coords_.end(), {p.x, p.y, p.z});
    // Qhull's messages are not wanted: a failure (flat or too few points)
    // falls back to the box.
    std::FILE* errors = std::fopen("/dev/null", "w");
    if (!errors) {
        box_corners(points_);
        return;
    }
    qhT qh_storage;
    qhT* qh = &qh_storage;
    qh_zero(qh, errors);
    char command[] = "qhull";
    const int status = qh_new_qhull(qh, 3, static_cast<int>(points_.size()), coords_.data(), False,
                                    command, nullptr, errors);
    if (status == 0) {
        std::vector<vector3> hull;
        vertexT* vertex;
        FORALLvertices hull.emplace_back(vertex->point[0], vertex->point[1], vertex->point[2]);
        points_.swap(hull);
    }
    qh_freeqhull(qh, !qh_ALL);
    int still_long = 0, total_long = 0;
    qh_memfreeshort(qh, &still_long, &total_long);
    std::fclose(errors);
    if (status != 0)
        box_corners(points_);
    // A hull of 5000 points waits for 10000 before the next reduction, so a large hull is not
    // recomputed at every add.
    next_reduction_ = std::max<std::size_t>(4096, 2 * points_.size());
}

} // namespace quorvel
