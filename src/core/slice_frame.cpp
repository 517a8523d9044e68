#include "slice_frame.h"

#include <cmath>

namespace quorvel {

xform4 make_slice_transform(const vector4& given_point, const vector4& normal, bool fix_origin) {
    // With fix_origin the point's x, y and z are dropped before anything is
    // built from them: large ones would not cancel exactly in T(P)·T(-P).
    const vector4 point =
        fix_origin ? vector4(0.0, 0.0, 0.0, given_point.w) : given_point;
    vector4 n = normal;
    normalise(n);
    vector4 e(0.0, 0.0, 0.0, 1.0);
    normalise(e);

    // Any direction off the plane of n and e serves; the result does not
    // depend on it beyond rounding. It is the one that the first four values
    // of an unseeded C rand() (glibc's) give, r_i = (v_i % 1000 - 500) / 500,
    // as the program's one transform has always drawn it; fixed, so that
    // every transform of a cut, in any process and after any other, has the
    // same bits.
    constexpr int draws[4] = {1804289383 % 1000, 846930886 % 1000, 1681692777 % 1000,
                              1714636915 % 1000};
    vector4 r;
    for (int i = 0; i < 4; i++)
        r[i] = (draws[i] - 500.0) / 500.0;
    normalise(r);

    vector4 x1 = cross(r, n, e);
    // A normal whose x, y, z lie along r's puts r in the plane of n and e,
    // where it gives no direction. Then the axis of x, y and z farthest from
    // that plane serves. (A normal along w needs none: its turn is by 0.)
    if (!(length(x1) > 1e-6 * length(vector4(n.x, n.y, n.z, 0.0)))) {
        for (int axis = 0; axis < 3; axis++) {
            vector4 a(0.0, 0.0, 0.0, 0.0);
            a[axis] = 1.0;
            const vector4 candidate = cross(a, n, e);
            if (length(candidate) > length(x1))
                x1 = candidate;
        }
    }
    vector4 x2 = cross(x1, n, e);

    double c = dot(e, n);
    if (std::fabs(c) > 1.0)
        c = c > 0 ? 1.0 : -1.0;
    double theta = std::acos(c);

    xform4 m = plane_rotation(x1, x2, theta);
    post_multiply(m, translation(point * -1.0));
    if (fix_origin) {
        xform4 a = translation(point);
        post_multiply(a, translation(vector4(0.0, 0.0, 0.0, -point.w)));
        post_multiply(m, a);
    }
    return m;
}

} // namespace quorvel
