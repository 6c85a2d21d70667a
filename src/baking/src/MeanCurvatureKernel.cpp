/*
 * Computes a signed curvature for each vertex from the triangles around it, in blocks spread over
 * a thread pool. For one vertex it walks the half-edges leaving it, and each step adds a
 * cotangent-weighted edge vector and a share of triangle area to an accumulator. The sum is then
 * divided by the area and projected on the normal. The kernel only borrows its arrays and edge
 * structure, so they must outlive the run.
 */
#include "baking/src/MeanCurvatureKernel.h"

#include "baking/src/DirectedEdgeStructure.h"

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cmath>

namespace Qvx::Baking {

namespace {

struct Vec3
{
    float x, y, z;
    Vec3 operator-(const Vec3& o) const { return { x - o.x, y - o.y, z - o.z }; }
    Vec3 operator+(const Vec3& o) const { return { x + o.x, y + o.y, z + o.z }; }
    Vec3 operator*(float s) const { return { x * s, y * s, z * s }; }
};

float dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

float length(const Vec3& a)
{
    return std::sqrt(dot(a, a));
}

Vec3 positionOf(const float* positions, std::int32_t v)
{
    // The index is widened before the multiplication so that it cannot overflow 32 bits. It must
    // not be -1, which is why the walk tests its targets first.
    const float* p = positions + 4 * std::size_t(v);
    return { p[0], p[1], p[2] };
}

constexpr float kEpsilon = 1e-6f;

struct Accumulator
{
    int wedges = 0;
    float area = 0.0f;
    Vec3 sum { 0.0f, 0.0f, 0.0f };
};

// The edge P–Qj with its neighbours Qprev and Qnext around P; the area is the part of the triangle
// (P, Qj, Qnext) that belongs to P: its Voronoi part when no angle is obtuse, else half the triangle when the
// obtuse angle is at P and a quarter when it is at Qj or Qnext.
void wedge(Accumulator& acc, const Vec3& p, const Vec3& qj, const Vec3& qprev, const Vec3& qnext)
{
    ++acc.wedges;
    const Vec3 u1 = p - qprev;
    const Vec3 w1 = qj - qprev;
    const Vec3 u2 = p - qnext;
    const Vec3 w2 = qj - qnext;
    const Vec3 u3 = p - qj;
    const Vec3 w3 = qnext - qj;
    const float s1 = length(cross(u1, w1));
    const float s2 = length(cross(u2, w2));
    const float s3 = length(cross(u3, w3));
    // Each of these is twice a triangle's area and a divisor below. A degenerate triangle adds
    // neither area nor edge vector, though its wedge is still counted.
    if (s1 < kEpsilon || s2 < kEpsilon || s3 < kEpsilon)
        return;
    // Dot over cross length is the cotangent of the angle between the two vectors. Beta and alpha
    // are the angles facing the edge P–Qj from either side.
    const float beta = dot(u1, w1) / s1;
    const float alpha = dot(u2, w2) / s2;
    const float gammaAtQj = dot(u3, w3) / s3;
    const float weight = alpha + beta;
    const float triangleArea = length(cross(qj - p, qnext - p)) * 0.5f;
    float term = 0.0f;
    if (dot(qnext - p, qj - p) < -kEpsilon)
        term = triangleArea * 0.5f;
    else if (dot(qnext - qj, p - qj) < -kEpsilon || dot(qnext - qj, qnext - p) < -kEpsilon)
        term = triangleArea * 0.25f;
    else
        term = (dot(qj - p, qj - p) * alpha + dot(qnext - p, qnext - p) * gammaAtQj) * 0.125f;
    acc.area += std::fabs(term);
    acc.sum = acc.sum + (qj - p) * weight;
}

} // namespace

float vertexMeanCurvature(
    const float* positions, const float* normals, const DirectedEdgeStructure& edges, std::uint32_t vertex)
{
    const DirectedEdgeStructure::VertexRecord& record = edges.vertexRecord(std::int32_t(vertex));
    const std::int32_t a = record.vertex;
    const std::int32_t h0 = record.firstHalfEdge;
    if (a == -1 || h0 == -1)
        return 0.0f;
    const std::int32_t b = edges.twin(h0);
    if (b == -1)
        return 0.0f;
    const Vec3 p = positionOf(positions, a);
    // The half-edge after the twin leaves P again, towards the next point of the fan.
    std::int32_t idx = DirectedEdgeStructure::next(b);
    const std::int32_t c = edges.prevTwin(h0);
    // Both ways give the third corner of h0's triangle; the second serves when the edge before h0
    // has no twin.
    std::int32_t prev = c == -1 ? edges.targetOfNext(h0) : edges.target(c);
    std::int32_t cur = edges.target(h0);
    std::int32_t nxt = edges.target(idx);
    Accumulator acc;
    // A fan has at most as many wedges as there are half-edges; the bound only guards malformed tables.
    const std::size_t limit = edges.halfEdges().size();
    for (std::size_t step = 0; step <= limit; ++step) {
        wedge(acc, p, positionOf(positions, cur), positionOf(positions, prev), positionOf(positions, nxt));
        // The walk stops at a border, where the edge has no twin. On a closed fan it stops when
        // idx is back at h0, by which time each edge has had one wedge.
        const std::int32_t g = edges.twin(idx);
        if (g == -1)
            break;
        const std::int32_t h2 = DirectedEdgeStructure::next(g);
        const std::int32_t t2 = edges.target(h2);
        if (t2 == -1 || idx == h0)
            break;
        prev = cur;
        cur = nxt;
        nxt = t2;
        idx = h2;
    }
    if (acc.wedges == 0 || std::fabs(acc.area) < kEpsilon)
        return 0.0f;
    const Vec3 k = acc.sum * (1.0f / (2.0f * acc.area));
    const float* n = normals + 3 * std::size_t(a);
    const Vec3 normal { n[0], n[1], n[2] };
    const float normalLength = length(normal);
    // Written as a negated test so that a NaN length also returns 0.
    if (!(normalLength > 0.0f))
        return 0.0f;
    return -dot(normal * (1.0f / normalLength), k);
}

MeanCurvatureKernel::MeanCurvatureKernel(float* output, const float* positions, std::uint32_t vertexCount,
    const float* normals, const DirectedEdgeStructure& edges)
    : output_(output)
    , positions_(positions)
    , vertexCount_(vertexCount)
    , normals_(normals)
    , edges_(edges)
{
}

void MeanCurvatureKernel::operator()(std::uint32_t blockStart) const
{
    // The last block may be short: with 2500 vertices the block at 2000 ends at 2500.
    const std::uint32_t end = std::min(vertexCount_, blockStart + blockSize);
    for (std::uint32_t v = blockStart; v < end; ++v)
        output_[v] = vertexMeanCurvature(positions_, normals_, edges_, v);
}

std::vector<std::uint32_t> MeanCurvatureKernel::blockStarts() const
{
    std::vector<std::uint32_t> starts;
    starts.reserve((vertexCount_ + blockSize - 1) / blockSize);
    for (std::uint32_t start = 0; start < vertexCount_; start += blockSize)
        starts.push_back(start);
    return starts;
}

void MeanCurvatureKernel::run() const
{
    std::vector<std::uint32_t> starts = blockStarts();
    // Blocks share no output, so their order does not matter. With no vertices the list is empty
    // and nothing runs.
    QtConcurrent::blockingMap(starts, [this](std::uint32_t& start) { (*this)(start); });
}

} // namespace Qvx::Baking
