/*
 * Condenses the gathered triangles into what the curvature shaders read. Vertices at one position
 * are first linked into rings and, where their normals agree too, welded. The half-edges are then
 * paired by position, which yields the one-ring neighbours and exposes the creases, edges whose
 * two sides were not welded together. Last, the welded vertices and their neighbour lists are
 * packed into float tables addressed by packedCoordinate. Either output may be null, and its share
 * of the work is then left out.
 */
#include "baking/src/CurvatureTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace Qvx::Baking {

namespace {

// Marks a vertex that shares its position with no earlier or later one in ring, and one without a
// group yet in welded.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

using Vec3 = std::array<float, 3>;

Vec3 positionOf(const CurvatureVertex& v)
{
    return { v.x, v.y, v.z };
}

Vec3 normalOf(const CurvatureVertex& v)
{
    return { v.nx, v.ny, v.nz };
}

float dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}

// Smallest l with 2^l >= h: 0 and 1 give 0, 1000 gives 10. The shift is done in 64 bits so that l
// can reach 32 for the largest h.
int ceilLog2(std::uint32_t h)
{
    int l = 0;
    while (l < 32 && (std::uint64_t(1) << l) < h)
        ++l;
    return l;
}

} // namespace

float packedCoordinate(std::uint32_t k, int widthExponent)
{
    const std::uint32_t width = 1u << widthExponent;
    // With width 64, k = 130 is row 2, column 2 and packs to 2 + 2.25 / 64 = 2.03515625. The
    // quarter matters for wide tables: at width 4096 and rows from 2048 on, a float has no bits
    // left below the column, and a quarter rounds down to the right one where a half could round
    // up to the next.
    return float(k / width) + (float(k % width) + 0.25f) / float(width);
}

void buildCurvatureTables(
    const CurvatureMeshData& mesh, std::vector<float>* seams, CurvatureTables* tables, float positionScale)
{
    const std::vector<CurvatureVertex>& vertices = mesh.vertices;
    const auto n = std::uint32_t(vertices.size());

    // Welding: each ring lists, in increasing order, the vertices of one exact position and closes back to its
    // smallest member; a vertex joins the welded vertex of the first ring member whose normal matches.
    std::vector<std::uint32_t> ring(n, kNone);
    std::vector<std::uint32_t> welded(n, kNone);
    std::vector<std::uint32_t> representatives;
    std::map<Vec3, std::uint32_t> firstAt;
    // With vertices 2, 5 and 9 at one place, 5 makes the ring 2, 5, 2 and 9 extends it to 2, 5, 9,
    // 2. The walk goes on after a match because it also has to find the last member, behind which
    // i is linked.
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto found = firstAt.find(positionOf(vertices[i]));
        if (found == firstAt.end()) {
            firstAt.emplace(positionOf(vertices[i]), i);
        } else {
            const std::uint32_t f = found->second;
            std::uint32_t k = f;
            for (;;) {
                // For unit normals a dot product within 0.001 of 1 means an angle below about 2.6
                // degrees. The test is against each ring member, not against the group's
                // representative.
                if (welded[i] == kNone && std::fabs(dot(normalOf(vertices[i]), normalOf(vertices[k])) - 1.0f) < 0.001f)
                    welded[i] = welded[k];
                if (ring[k] == kNone || ring[k] <= k)
                    break;
                k = ring[k];
            }
            ring[k] = i;
            ring[i] = f;
        }
        // No match opens a new group, numbered in order of appearance. Its first vertex supplies
        // the position and normal the tables store for the whole group.
        if (welded[i] == kNone) {
            welded[i] = std::uint32_t(representatives.size());
            representatives.push_back(i);
        }
    }
    // Smallest vertex index at the position of v, so that split copies of a corner compare equal.
    // In the ring 2, 5, 9 a start at 5 climbs to 9, whose link leads back to 2.
    auto canonical = [&ring](std::uint32_t v) {
        if (ring[v] == kNone)
            return v;
        std::uint32_t k = v;
        while (ring[k] > k)
            k = ring[k];
        return ring[k];
    };

    // Edges: the second half-edge of an edge finds the first one's entry; a pair across split vertices whose
    // welded ends differ is a crease.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<std::uint32_t, std::uint32_t>> edgeOwner;
    std::vector<std::vector<std::uint32_t>> neighbours(tables ? representatives.size() : 0);
    std::uint32_t entries = 0;
    for (const auto& triangle : mesh.triangles) {
        for (int corner = 0; corner < 3; ++corner) {
            const std::uint32_t a = triangle[std::size_t(corner)];
            const std::uint32_t b = triangle[std::size_t((corner + 1) % 3)];
            if (a >= n || b >= n)
                continue;
            // For seams alone, an edge with two unsplit ends cannot be a crease, so it need not
            // enter the map.
            if (!tables && ring[a] == kNone && ring[b] == kNone)
                continue;
            const auto found = edgeOwner.find({ canonical(a), canonical(b) });
            if (found == edgeOwner.end()) {
                // Neighbouring faces of one winding run along their common edge in opposite
                // directions. The first half-edge is therefore stored reversed, under the key its
                // partner will look up.
                edgeOwner.emplace(std::make_pair(canonical(b), canonical(a)), std::make_pair(b, a));
                if (tables) {
                    neighbours[welded[a]].push_back(welded[b]);
                    neighbours[welded[b]].push_back(welded[a]);
                    entries += 2;
                }
                continue;
            }
            // b1 lies at the position of a, and a1 at that of b: they are the first face's copies
            // of the same two corners.
            const auto [b1, a1] = found->second;
            if ((a == b1 && b == a1) || (welded[b1] == welded[a] && welded[a1] == welded[b]))
                continue;
            if (tables) {
                if (welded[a1] != welded[b]) {
                    neighbours[welded[a]].push_back(welded[b]);
                    ++entries;
                }
                if (welded[b1] != welded[a]) {
                    neighbours[welded[b]].push_back(welded[a]);
                    ++entries;
                }
            }
            if (seams) {
                const CurvatureVertex& va = vertices[a];
                const CurvatureVertex& vb = vertices[b];
                const CurvatureVertex& va1 = vertices[a1];
                const CurvatureVertex& vb1 = vertices[b1];
                const Vec3 pa = positionOf(va), pb = positionOf(vb);
                const Vec3 e { pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2] };
                // The measure is the cosine between the two sides' normals minus 1: 0 for equal
                // normals, -1 at a right angle. The triple product with the edge gives the sign.
                // On a cube with face normals and counter-clockwise faces it is negative, so each
                // end of an edge gets +1; a concave right angle stays at -1.
                float sA = dot(normalOf(va), normalOf(vb1)) - 1.0f;
                if (dot(e, cross(normalOf(vb1), normalOf(va))) < 0.0f)
                    sA = -sA;
                float sB = dot(normalOf(va1), normalOf(vb)) - 1.0f;
                if (dot(e, cross(normalOf(va1), normalOf(vb))) < 0.0f)
                    sB = -sB;
                seams->insert(seams->end(), { va.u, va.v, sA, vb.u, vb.v, sB });
                // Where the UV layout cuts the edge, its two sides lie at different places and
                // each gets its own line.
                if (va.u != vb1.u || va.v != vb1.v || vb.u != va1.u || vb.v != va1.v)
                    seams->insert(seams->end(), { vb1.u, vb1.v, sA, va1.u, va1.v, sB });
            }
        }
    }
    if (!tables)
        return;

    // A welded vertex fills eight floats, or two four-float texels, and a neighbour one entry; the
    // longer table sets the width. Half the exponent makes the tables roughly square: 5000
    // vertices with 30000 entries give h = 30000, exponent 15 and l = 7, so 128 columns. The clamp
    // keeps the width between 64 and 4096.
    const std::uint32_t h = std::max(2 * std::uint32_t(representatives.size()), entries);
    const int l = std::clamp(ceilLog2(h) / 2, 6, 12);
    tables->widthExponent = l;
    tables->vertexLookup.clear();
    tables->vertexLookup.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        tables->vertexLookup.push_back(packedCoordinate(welded[i], l));
    tables->vertexTable.clear();
    tables->vertexTable.reserve(8 * representatives.size());
    tables->connectivity.clear();
    // An upper bound, as neighbours at the same place are dropped below.
    tables->connectivity.reserve(entries);
    for (std::size_t w = 0; w < representatives.size(); ++w) {
        const CurvatureVertex& r = vertices[representatives[w]];
        // Taken before the neighbours are appended: start and count together mark this vertex's
        // run in connectivity. A vertex without usable neighbours gets a count of 0.
        const auto start = std::uint32_t(tables->connectivity.size());
        float count = 0.0f;
        for (std::uint32_t u : neighbours[w]) {
            const CurvatureVertex& other = vertices[representatives[u]];
            // A neighbour at the same place says nothing about the shape.
            if (other.x == r.x && other.y == r.y && other.z == r.z)
                continue;
            tables->connectivity.push_back(packedCoordinate(u, l));
            count += 1.0f;
        }
        tables->vertexTable.insert(tables->vertexTable.end(),
            { positionScale * r.x, positionScale * r.y, positionScale * r.z, packedCoordinate(start, l), r.nx, r.ny,
                r.nz, count });
    }
}

} // namespace Qvx::Baking
