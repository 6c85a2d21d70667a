/*
 * Derives per-mesh data for stamping: fixed-point UV boxes, the size of the index stream,
 * UV-to-world scales and edge neighbours. The constructor creates the stream and computes the
 * boxes at once, while the texel scale waits for its first request. Adjacency is a free function
 * whose result is not kept here. The mesh is held by pointer and read again for the texel scale,
 * so it must outlive the geometry.
 */
#include "paintengine/src/mirrors/EngineMeshStampGeometry.h"

#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/src/mirrors/EngineMeshElementsBase.h"

#include <algorithm>
#include <cmath>

namespace Qvx::PaintEngine {

namespace {

constexpr float kUnits = 8192.f;
constexpr float kRoundUp = 0.99999905f;

int32_t lowUnit(float v)
{
    const float x = std::clamp(kUnits * v, 0.f, kUnits);
    // A NaN passes through the clamp because both comparisons fail, and casting it to an integer
    // would be undefined, so it becomes 0.
    return std::isnan(x) ? 0 : int32_t(std::floor(x));
}

int32_t highUnit(float v)
{
    // Adding just under one unit before truncating rounds up. A maximum of 0.3 gives 2457.6 +
    // 0.99999905 and so 2458, while the same value as a minimum gives 2457.
    const float x = std::clamp(kUnits * v + kRoundUp, 0.f, kUnits);
    return std::isnan(x) ? 0 : int32_t(x);
}

float squaredLength(const float* a, const float* b, int n)
{
    float s = 0.f;
    for (int i = 0; i < n; ++i) {
        const float d = b[i] - a[i];
        s += d * d;
    }
    return s;
}

} // namespace

EngineTriangleUvBox triangleUvBox(const float* uv0, const float* uv1, const float* uv2)
{
    EngineTriangleUvBox box;
    box.x0 = lowUnit(std::min({ uv0[0], uv1[0], uv2[0] }));
    box.y0 = lowUnit(std::min({ uv0[1], uv1[1], uv2[1] }));
    box.negX1 = -highUnit(std::max({ uv0[0], uv1[0], uv2[0] }));
    box.negY1 = -highUnit(std::max({ uv0[1], uv1[1], uv2[1] }));
    return box;
}

uint64_t elementStreamTriangles(uint64_t n)
{
    // Small meshes get the floor: 100 triangles give 5461, rounded up to 5472. In the middle range
    // the stream holds eight times the mesh, so 100000 give 800000. Large meshes still fit twice:
    // 2000000 give 4000000.
    const uint64_t t = std::max<uint64_t>(5461, std::max<uint64_t>(2 * n, std::min<uint64_t>(8 * n, 2796202)));
    return (t + 15) & ~uint64_t(15);
}

EngineMeshTexelScale meshTexelScale(const EngineMeshBuffers& mesh)
{
    EngineMeshTexelScale scale;
    const uint32_t n = mesh.triangleCount();
    scale.perTriangle.assign(n, 0.f);
    const std::vector<EngineMeshVertex>& v = mesh.vertices();
    const std::vector<uint32_t>& idx = mesh.indices();
    float minRatio = INFINITY;
    for (uint32_t t = 0; t < n; ++t) {
        float maxRatio = 0.f;
        for (int e = 0; e < 3; ++e) {
            const EngineMeshVertex& a = v[idx[3 * size_t(t) + size_t(e)]];
            const EngineMeshVertex& b = v[idx[3 * size_t(t) + size_t((e + 1) % 3)]];
            const float world = squaredLength(a.position, b.position, 3);
            const float uv = squaredLength(a.uv, b.uv, 2);
            // The negated comparisons also reject NaN lengths.
            if (!(world > 0.f) || !(uv > 0.f) || !std::isfinite(world) || !std::isfinite(uv))
                continue;
            // Ratios stay squared until the end. An edge 0.5 long in UV and 2 in the world gives
            // 0.25 / 4 = 0.0625, hence a scale of 0.25 and 4 world units per UV unit.
            const float r = uv / world;
            maxRatio = std::max(maxRatio, r);
            minRatio = std::min(minRatio, r);
        }
        scale.perTriangle[t] = std::sqrt(maxRatio);
        scale.maxScale = std::max(scale.maxScale, scale.perTriangle[t]);
    }
    // Without a usable edge the minimum is still infinite and the field keeps its 0.
    if (std::isfinite(minRatio))
        scale.maxWorldPerUv = 1.f / std::sqrt(minRatio);
    return scale;
}

std::vector<int32_t> triangleAdjacency(const EngineMeshBuffers& mesh)
{
    const uint32_t n = mesh.triangleCount();
    std::vector<int32_t> out(size_t(n) * 4, -1);
    if (n == 0)
        return out;
    std::vector<uint32_t> merged(mesh.vertexCount());
    const uint32_t classes = classifyVertices(EngineVertexKey::Position, mesh, merged.data());
    const std::vector<uint32_t>& idx = mesh.indices();
    auto corner = [&](uint32_t t, uint32_t k) { return merged[idx[3 * size_t(t) + k]]; };

    // Directed edges (end vertex, triangle) grouped by start vertex.
    std::vector<uint32_t> start(size_t(classes) + 1, 0);
    // Counts go one place up, so that the running sum below turns them into group starts, with the
    // last entry closing the last group.
    for (uint32_t t = 0; t < n; ++t)
        for (uint32_t k = 0; k < 3; ++k)
            ++start[corner(t, k) + 1];
    for (uint32_t c = 0; c < classes; ++c)
        start[c + 1] += start[c];
    // The write positions are a copy, because the starts are needed unchanged as bounds of the
    // search.
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    std::vector<std::pair<uint32_t, uint32_t>> edges(size_t(n) * 3);
    for (uint32_t t = 0; t < n; ++t)
        for (uint32_t k = 0; k < 3; ++k)
            edges[fill[corner(t, k)]++] = { corner(t, (k + 1) % 3), t };

    for (uint32_t t = 0; t < n; ++t)
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t x = corner(t, k);
            const uint32_t y = corner(t, (k + 1) % 3);
            // A neighbour with consistent winding runs the shared edge from y to x, so only edges
            // starting at y are searched. Groups were filled in triangle order, so the lowest
            // triangle wins where several share the edge.
            for (uint32_t e = start[y]; e < start[y + 1]; ++e)
                if (edges[e].first == x) {
                    out[4 * size_t(t) + k] = int32_t(edges[e].second);
                    break;
                }
        }
    return out;
}

EngineMeshStampGeometry::EngineMeshStampGeometry(const EngineMeshBuffers& mesh)
    : mesh_(&mesh)
    , stream_(std::make_unique<OglUtils::OglStreamBuffer>(
          GL_ELEMENT_ARRAY_BUFFER, elementStreamBytes(mesh.triangleCount())))
{
    const uint32_t n = mesh.triangleCount();
    uvBoxes_.resize(n);
    const std::vector<EngineMeshVertex>& v = mesh.vertices();
    const std::vector<uint32_t>& idx = mesh.indices();
    for (uint32_t t = 0; t < n; ++t)
        uvBoxes_[t]
            = triangleUvBox(v[idx[3 * size_t(t)]].uv, v[idx[3 * size_t(t) + 1]].uv, v[idx[3 * size_t(t) + 2]].uv);
}

EngineMeshStampGeometry::~EngineMeshStampGeometry()
{
    uvBoxes_.clear();
    triangles_.clear();
    stream_.reset();
}

const EngineMeshTexelScale& EngineMeshStampGeometry::texelScale()
{
    if (!texelScale_)
        texelScale_ = std::make_unique<EngineMeshTexelScale>(meshTexelScale(*mesh_));
    return *texelScale_;
}

} // namespace Qvx::PaintEngine
