/*
 * Generates two kinds of sphere as plain vertex and index arrays. One subdivides an octahedron and
 * shares vertices between neighbouring faces through a map keyed by integer grid points. The other
 * lays out a latitude and longitude grid that keeps duplicate vertices where texture coordinates
 * differ.
 */
#include "baking/tests/support/SphereMesh.h"

#include <array>
#include <cmath>
#include <map>

namespace Qvx::test {

IndexedMesh subdividedSphere(int n)
{
    IndexedMesh mesh;
    // Points of the octahedron |x| + |y| + |z| = 1 are (a, b, c) / n with integers a, b, c: exact weld keys.
    std::map<std::array<int, 3>, std::uint32_t> welded;
    // Returns the index of a grid point, appending the vertex the first time its key is seen.
    // Edges shared by two octants produce equal integer keys, so no distance tolerance is needed.
    // Dividing by the key's own length projects it on the unit sphere, which makes the factor n
    // cancel out.
    auto vertex = [&](const std::array<int, 3>& key) {
        const auto found = welded.find(key);
        if (found != welded.end())
            return found->second;
        const double x = key[0], y = key[1], z = key[2];
        const double length = std::sqrt(x * x + y * y + z * z);
        const auto index = std::uint32_t(mesh.positions.size() / 4);
        mesh.positions.insert(mesh.positions.end(), { float(x / length), float(y / length), float(z / length), 1.0f });
        welded.emplace(key, index);
        return index;
    };
    for (int sx : { 1, -1 })
        for (int sy : { 1, -1 })
            for (int sz : { 1, -1 }) {
                const std::array<int, 3> a { sx * n, 0, 0 };
                std::array<int, 3> b { 0, sy * n, 0 };
                std::array<int, 3> c { 0, 0, sz * n };
                // (X, Y, Z) runs counter-clockwise seen from outside when the signs multiply to +1.
                if (sx * sy * sz < 0)
                    std::swap(b, c);
                // Blends the corners with weights n-i-j, i and j, which sum to n. Each corner
                // coordinate is a multiple of n, so the integer division is exact. For n = 2, a =
                // (2,0,0) and b = (0,2,0), at(1, 0) is (1,1,0).
                auto at = [&](int i, int j) {
                    std::array<int, 3> p {};
                    for (int k = 0; k < 3; ++k)
                        p[std::size_t(k)]
                            = (a[std::size_t(k)] * (n - i - j) + b[std::size_t(k)] * i + c[std::size_t(k)] * j) / n;
                    return vertex(p);
                };
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i + j < n; ++i) {
                        mesh.faces.insert(mesh.faces.end(), { at(i, j), at(i + 1, j), at(i, j + 1) });
                        // The inverted triangle fits only where the cell does not touch the
                        // slanted edge. For n = 2 there are three upright triangles and one
                        // inverted, giving n² = 4.
                        if (i + j + 1 < n)
                            mesh.faces.insert(mesh.faces.end(), { at(i + 1, j), at(i + 1, j + 1), at(i, j + 1) });
                    }
            }
    return mesh;
}

std::shared_ptr<UvSphere> uvSphere(int segments, int rings, float radius)
{
    auto s = std::make_shared<UvSphere>();
    const double pi = 3.14159265358979323846;
    // Both bounds are inclusive: the last column repeats the first one's positions but has u = 1
    // instead of 0, so the texture does not run backwards across the seam.
    for (int j = 0; j <= rings; ++j)
        for (int i = 0; i <= segments; ++i) {
            const double u = double(i) / segments, v = double(j) / rings;
            const double theta = 2 * pi * u, phi = pi * v;
            const float n[3] = { float(std::sin(phi) * std::cos(theta)), float(std::sin(phi) * std::sin(theta)),
                float(-std::cos(phi)) };
            s->positions.insert(s->positions.end(), { radius * n[0], radius * n[1], radius * n[2] });
            s->normals.insert(s->normals.end(), { n[0], n[1], n[2] });
            s->uvs.insert(s->uvs.end(), { float(u), float(v) });
        }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            // A row holds segments + 1 vertices. With 4 segments, cell i = 1, j = 1 has a = 6, b =
            // 7, c = 12 and d = 11. Cells at the poles also get two triangles, one of them
            // collapsed, so the index count stays 6 × segments × rings.
            const auto a = std::uint32_t(j * (segments + 1) + i);
            const std::uint32_t b = a + 1, c = a + std::uint32_t(segments) + 2, d = a + std::uint32_t(segments) + 1;
            s->indices.insert(s->indices.end(), { a, b, c, a, c, d });
        }
    return s;
}

} // namespace Qvx::test
