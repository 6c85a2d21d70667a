/*
 * Splits a mesh into connected parts by sorting vertices into classes of equal key and flood
 * filling over triangles that share a class. The accessors compute on first use through the
 * subclass's computeElements, which picks the key and calls computeWith. That call fills three
 * tables that must agree: the element of each triangle, the range of each element, and the
 * triangle list those ranges index.
 */
#include "paintengine/src/mirrors/EngineMeshElementsBase.h"

#include "paintengine/src/mirrors/EngineMeshBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace Qvx::PaintEngine {

namespace {

constexpr int32_t kNoTriangle = -1;
// The top bit marks a list end that carries its class number. As a signed value such a marker lies
// below kNoTriangle, so the three kinds of slot stay apart by sign and size: a triangle is 0 or
// more, "none" is -1, a marker is less than -1.
constexpr uint32_t kMarker = 0x80000000u;

struct PositionKey
{
    int32_t bits[3];
};

PositionKey positionKey(const EngineMeshVertex& v)
{
    PositionKey k;
    // Copying the bits keeps the comparison an integer one, so even NaN positions sort
    // consistently.
    std::memcpy(k.bits, v.position, sizeof(k.bits));
    return k;
}

bool positionLess(const PositionKey& a, const PositionKey& b)
{
    if (a.bits[0] != b.bits[0])
        return a.bits[0] < b.bits[0];
    if (a.bits[1] != b.bits[1])
        return a.bits[1] < b.bits[1];
    return a.bits[2] < b.bits[2];
}

bool positionEqual(const PositionKey& a, const PositionKey& b)
{
    return a.bits[0] == b.bits[0] && a.bits[1] == b.bits[1] && a.bits[2] == b.bits[2];
}

// Orders NaN after every number (NaNs among themselves as equivalent), so that the sort gets a strict weak
// ordering even for broken UVs; equality afterwards is plain float equality, under which a NaN matches nothing.
int compareForOrder(float a, float b)
{
    const bool na = std::isnan(a);
    const bool nb = std::isnan(b);
    if (na || nb)
        return int(na) - int(nb);
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool uvLess(const EngineMeshVertex& a, const EngineMeshVertex& b)
{
    const int u = compareForOrder(a.uv[0], b.uv[0]);
    return u != 0 ? u < 0 : compareForOrder(a.uv[1], b.uv[1]) < 0;
}

bool uvEqual(const EngineMeshVertex& a, const EngineMeshVertex& b)
{
    return a.uv[0] == b.uv[0] && a.uv[1] == b.uv[1];
}

// Sorts vertex numbers by key and gives each run of equal keys the next class number, so classes
// are numbered in key order. Each vertex is compared with the first of its run. A key that equals
// nothing, such as a NaN UV, therefore gets a class of its own.
template <typename Less, typename Equal>
uint32_t classify(uint32_t count, uint32_t* classes, const Less& less, const Equal& equal)
{
    if (count == 0)
        return 0;
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), less);
    uint32_t cls = 0;
    uint32_t first = order[0];
    classes[first] = 0;
    for (uint32_t i = 1; i < count; ++i) {
        const uint32_t v = order[i];
        if (!equal(first, v)) {
            ++cls;
            first = v;
        }
        classes[v] = cls;
    }
    return cls + 1;
}

} // namespace

uint32_t classifyVertices(EngineVertexKey key, const EngineMeshBuffers& mesh, uint32_t* classes)
{
    const std::vector<EngineMeshVertex>& v = mesh.vertices();
    const uint32_t n = mesh.vertexCount();
    if (key == EngineVertexKey::Position) {
        std::vector<PositionKey> keys(n);
        for (uint32_t i = 0; i < n; ++i)
            keys[i] = positionKey(v[i]);
        return classify(
            n, classes, [&](uint32_t a, uint32_t b) { return positionLess(keys[a], keys[b]); },
            [&](uint32_t a, uint32_t b) { return positionEqual(keys[a], keys[b]); });
    }
    return classify(
        n, classes, [&](uint32_t a, uint32_t b) { return uvLess(v[a], v[b]); },
        [&](uint32_t a, uint32_t b) { return uvEqual(v[a], v[b]); });
}

EngineMeshElementsBase::EngineMeshElementsBase(const EngineMeshBuffers* mesh)
    : mesh_(mesh)
{
}

EngineMeshElementsBase::~EngineMeshElementsBase() = default;

void EngineMeshElementsBase::ensureComputed()
{
    if (!computed_)
        computeElements();
}

uint32_t EngineMeshElementsBase::elementCount()
{
    ensureComputed();
    return uint32_t(elements_.size());
}

const std::vector<uint32_t>& EngineMeshElementsBase::elementTriangles()
{
    ensureComputed();
    return triangles_;
}

const std::vector<EngineMeshElementsBase::Element>& EngineMeshElementsBase::elements()
{
    ensureComputed();
    return elements_;
}

const std::vector<int32_t>& EngineMeshElementsBase::elementOfTriangle()
{
    ensureComputed();
    return elementOfTriangle_;
}

uint32_t EngineMeshElementsBase::meshTriangleCount() const
{
    return mesh_ ? mesh_->indexCount() / 3 : 0;
}

void EngineMeshElementsBase::computeWith(EngineVertexKey key)
{
    computed_ = true;
    triangles_.clear();
    elements_.clear();
    // An element takes 8 bytes, so this reserves 64 of them unless 512 bytes are already held.
    if (elements_.capacity() * sizeof(Element) < 512)
        elements_.reserve(64);
    const uint32_t triangleCount = meshTriangleCount();
    elementOfTriangle_.assign(triangleCount, kNoTriangle);
    if (!mesh_ || triangleCount == 0)
        return;

    std::vector<uint32_t> classes(mesh_->vertexCount());
    const uint32_t classCount = classifyVertices(key, *mesh_, classes.data());

    // Each class heads the list of its triangles, threaded through the corner corners; the end of a list holds
    // the class's marker, so that a walk that enters a list in the middle can still reach its head.
    std::vector<int32_t> heads(classCount);
    for (uint32_t c = 0; c < classCount; ++c)
        heads[c] = int32_t(c | kMarker);
    const std::vector<uint32_t>& indices = mesh_->indices();
    std::vector<int32_t> corners(size_t(triangleCount) * 3);
    for (uint32_t t = 0; t < triangleCount; ++t)
        for (uint32_t k = 0; k < 3; ++k) {
            // Triangles are pushed at the front, so a list runs from the highest triangle to the
            // lowest. With triangles of classes (0,1,2) and (2,1,3), the list of class 1 is headed
            // by triangle 1, whose slot links to triangle 0, whose slot holds the marker of class
            // 1.
            const uint32_t c = classes[indices[3 * size_t(t) + k]];
            corners[3 * size_t(t) + k] = heads[c];
            heads[c] = int32_t(t);
        }

    std::vector<uint32_t> stack;
    uint32_t assigned = 0;
    for (uint32_t c = 0; c < classCount; ++c) {
        // Negative means that no triangle uses the class or that an earlier fill has emptied it. A
        // fill that touches a class drains its whole list, so a head still present belongs to a
        // new element.
        if (heads[c] < 0)
            continue;
        const int32_t element = int32_t(elements_.size());
        // Earlier elements are complete, so the running count is this element's start; its end
        // grows in the final pass.
        elements_.push_back({ assigned, assigned });
        const uint32_t head = uint32_t(heads[c]);
        heads[c] = kNoTriangle;
        elementOfTriangle_[head] = element;
        ++assigned;
        stack.push_back(head);
        while (!stack.empty()) {
            const uint32_t t = stack.back();
            stack.pop_back();
            for (uint32_t k = 0; k < 3; ++k) {
                int32_t& slot = corners[3 * size_t(t) + k];
                // At a list's end the walk jumps once to its head, to reach the triangles before
                // the entry point. Clearing the head stops a second jump.
                if (slot < kNoTriangle) {
                    const uint32_t markerClass = uint32_t(slot) & ~kMarker;
                    slot = heads[markerClass];
                    heads[markerClass] = kNoTriangle;
                }
                // Triangles are assigned when pushed, so none enters the stack twice, and a
                // degenerate triangle that links to itself is skipped.
                if (slot != kNoTriangle && elementOfTriangle_[size_t(slot)] == kNoTriangle) {
                    elementOfTriangle_[size_t(slot)] = element;
                    ++assigned;
                    stack.push_back(uint32_t(slot));
                }
                slot = kNoTriangle;
            }
        }
    }

    // Counting sort: the elements' starts are known, so every triangle goes straight to its place.
    triangles_.resize(triangleCount);
    // Going through the triangles in ascending order keeps each element's list ascending.
    for (uint32_t t = 0; t < triangleCount; ++t)
        triangles_[elements_[size_t(elementOfTriangle_[t])].end++] = t;
}

} // namespace Qvx::PaintEngine
