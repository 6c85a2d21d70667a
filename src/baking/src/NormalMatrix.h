#pragma once

#include <array>

namespace Qvx::Baking {

// The inverse transpose of the upper-left 3 x 3 of a column-major 4 x 4 transform, row-major: it keeps normals
// perpendicular under non-uniform scales. A singular block gives its cofactors (the same directions up to
// scale).
inline std::array<float, 9> normalMatrix(const std::array<float, 16>& m)
{
    auto a = [&m](int row, int column) { return m[std::size_t(column * 4 + row)]; };
    std::array<float, 9> cofactor {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cofactor[std::size_t(r * 3 + c)] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    const float det = a(0, 0) * cofactor[0] + a(0, 1) * cofactor[1] + a(0, 2) * cofactor[2];
    if (det != 0.0f)
        for (float& x : cofactor)
            x /= det;
    return cofactor;
}

// M . (x, y, z) with the row-major 3 x 3.
inline std::array<float, 3> transformed(const std::array<float, 9>& n, const float* v)
{
    return { n[0] * v[0] + n[1] * v[1] + n[2] * v[2], n[3] * v[0] + n[4] * v[1] + n[5] * v[2],
        n[6] * v[0] + n[7] * v[1] + n[8] * v[2] };
}

} // namespace Qvx::Baking
