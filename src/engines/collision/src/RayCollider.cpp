#include "engines/collision/src/RayCollider.h"

#include "utils/src/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <smmintrin.h>

namespace Opcode {

namespace {

constexpr float miss = std::numeric_limits<float>::infinity();

bool processorHasSse41()
{
    static const bool has = (Qvx::cpuFeatures() & Qvx::CpuFeatureSse41) != 0;
    return has;
}

} // namespace

RayCollider::RayCollider()
    : simd_(processorHasSse41())
    , maxDistance_(std::numeric_limits<float>::max())
{
}

bool RayCollider::collide(const Point& origin, const Point& direction, const Model* model)
{
    if (!setupModel(model))
        return false;
    clearStatus();
    boxTests_ = 0;
    primitiveTests_ = 0;
    origin_ = origin;
    direction_ = direction;
    const float d[3] = { direction.x, direction.y, direction.z };
    parallelAxes_ = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // An axis the ray does not move along: the slab test reduces to "is the origin inside the slab".
        if (d[axis] == 0.f) {
            parallelAxes_ |= 1u << axis;
            inverse_[axis] = 0.f;
        } else {
            inverse_[axis] = 1.f / d[axis];
        }
    }
    inverse_[3] = 0.f;
    nearest_ = maxDistance_;
    face_ = CollisionFace();

    if (model->hasSingleNode()) {
        testTriangle(0);
    } else if (!model->tree().empty()) {
        const float rootEntry = entry(model->tree().node(0));
        if (rootEntry <= nearest_) {
            if (simd_ && !model->rayIndex().empty())
                traverseWide(model->rayIndex(), rootEntry);
            else
                traverse(0);
        }
    }
    return true;
}

void RayCollider::testTriangle(std::uint32_t triangle)
{
    ++primitiveTests_;
    float distance, u, v;
    if (!rayTriangle(origin_, direction_, mesh_->triangle(triangle), distance, u, v))
        return;
    // The nearest hit; of hits at one distance the first found stays.
    if (distance < nearest_ || (!(flags_ & FlagContact) && distance <= nearest_)) {
        nearest_ = distance;
        face_ = CollisionFace { triangle, distance, u, v };
        flags_ |= FlagContact;
    }
}

float RayCollider::entry(const AABBNoLeafNode& node)
{
    ++boxTests_;
    const float o[3] = { origin_.x, origin_.y, origin_.z };
    for (int axis = 0; axis < 3; ++axis) {
        if ((parallelAxes_ & (1u << axis)) && std::abs(o[axis] - node.center[axis]) > node.extents[axis])
            return miss;
    }
    float enter = 0.f, leave = nearest_;
    if (simd_) {
        simdSlabs(node, enter, leave);
    } else {
        for (int axis = 0; axis < 3; ++axis) {
            if (parallelAxes_ & (1u << axis))
                continue;
            const float lo = (node.center[axis] - node.extents[axis] - o[axis]) * inverse_[axis];
            const float hi = (node.center[axis] + node.extents[axis] - o[axis]) * inverse_[axis];
            enter = std::max(enter, std::min(lo, hi));
            leave = std::min(leave, std::max(lo, hi));
        }
    }
    return enter <= leave ? enter : miss;
}

__attribute__((target("sse4.1"))) void RayCollider::simdSlabs(
    const AABBNoLeafNode& node, float& enter, float& leave) const
{
    const __m128 centre = _mm_loadu_ps(node.center);
    const __m128 extents = _mm_loadu_ps(node.extents);
    const __m128 origin = _mm_set_ps(0.f, origin_.z, origin_.y, origin_.x);
    const __m128 inverse = _mm_loadu_ps(inverse_);
    const __m128 lo = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(centre, extents), origin), inverse);
    const __m128 hi = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(centre, extents), origin), inverse);
    // Parallel axes (and the padding lane) must not limit the interval: -inf and +inf there.
    const __m128 skip = _mm_castsi128_ps(
        _mm_set_epi32(-1, (parallelAxes_ & 4) ? -1 : 0, (parallelAxes_ & 2) ? -1 : 0, (parallelAxes_ & 1) ? -1 : 0));
    const __m128 tNear = _mm_blendv_ps(_mm_min_ps(lo, hi), _mm_set1_ps(-miss), skip);
    const __m128 tFar = _mm_blendv_ps(_mm_max_ps(lo, hi), _mm_set1_ps(miss), skip);
    // Horizontal max of the entries and min of the exits.
    __m128 n = _mm_max_ps(tNear, _mm_shuffle_ps(tNear, tNear, _MM_SHUFFLE(2, 3, 0, 1)));
    n = _mm_max_ps(n, _mm_shuffle_ps(n, n, _MM_SHUFFLE(1, 0, 3, 2)));
    __m128 f = _mm_min_ps(tFar, _mm_shuffle_ps(tFar, tFar, _MM_SHUFFLE(2, 3, 0, 1)));
    f = _mm_min_ps(f, _mm_shuffle_ps(f, f, _MM_SHUFFLE(1, 0, 3, 2)));
    enter = std::max(enter, _mm_cvtss_f32(n));
    leave = std::min(leave, _mm_cvtss_f32(f));
}

void RayCollider::traverse(std::uint32_t index)
{
    // The node's box is hit. Leaves first (they may shorten the ray), then the child nodes nearer first,
    // each only while its entry lies before the nearest hit so far.
    const AABBNoLeafTree& tree = model_->tree();
    const AABBNoLeafNode& node = tree.node(index);
    std::uint32_t children[2];
    float entries[2];
    int count = 0;
    if (node.positiveIsLeaf()) {
        testTriangle(node.positivePrimitive());
    } else {
        children[count] = node.positiveChild();
        entries[count] = entry(tree.node(children[count]));
        count += entries[count] <= nearest_ ? 1 : 0;
    }
    if (node.negativeIsLeaf()) {
        testTriangle(node.negativePrimitive());
    } else {
        children[count] = node.negativeChild();
        entries[count] = entry(tree.node(children[count]));
        count += entries[count] <= nearest_ ? 1 : 0;
    }
    if (count == 2 && entries[1] < entries[0]) {
        std::swap(children[0], children[1]);
        std::swap(entries[0], entries[1]);
    }
    for (int k = 0; k < count; ++k) {
        if (entries[k] <= nearest_)
            traverse(children[k]);
    }
}

// Casts through the four-wide index: the same box entries as the binary walk, four at a time. Triangles
// right below a node are tested first (they may shorten the ray), then the nodes below, nearer first.
__attribute__((target("sse4.1"))) void RayCollider::traverseWide(const RayIndex& index, float rootEntry)
{
    struct Pending
    {
        std::uint32_t node;
        float entry;
    };
    Pending stack[RayIndex::stackSize];
    std::uint32_t depth = 0;
    stack[depth++] = Pending { 0, rootEntry };
    const __m128 origin[3] = { _mm_set1_ps(origin_.x), _mm_set1_ps(origin_.y), _mm_set1_ps(origin_.z) };
    const __m128 inverse[3] = { _mm_set1_ps(inverse_[0]), _mm_set1_ps(inverse_[1]), _mm_set1_ps(inverse_[2]) };
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    while (depth > 0) {
        const Pending top = stack[--depth];
        if (top.entry > nearest_)
            continue;
        const RayIndex::Node& node = index.node(top.node);
        __m128 enter = _mm_setzero_ps();
        __m128 leave = _mm_set1_ps(nearest_);
        __m128 inside = _mm_castsi128_ps(_mm_set1_epi32(-1));
        for (int axis = 0; axis < 3; ++axis) {
            const __m128 centre = _mm_load_ps(node.center[axis]);
            const __m128 extents = _mm_load_ps(node.extents[axis]);
            if (parallelAxes_ & (1u << axis)) {
                // |o - c| <= e, as the binary walk asks it.
                inside
                    = _mm_and_ps(inside, _mm_cmple_ps(_mm_and_ps(_mm_sub_ps(origin[axis], centre), absMask), extents));
                continue;
            }
            const __m128 lo = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(centre, extents), origin[axis]), inverse[axis]);
            const __m128 hi = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(centre, extents), origin[axis]), inverse[axis]);
            enter = _mm_max_ps(enter, _mm_min_ps(lo, hi));
            leave = _mm_min_ps(leave, _mm_max_ps(lo, hi));
        }
        boxTests_ += 4;
        const std::uint32_t hit = std::uint32_t(_mm_movemask_ps(_mm_and_ps(inside, _mm_cmple_ps(enter, leave))));
        if (hit == 0)
            continue;
        alignas(16) float entries[4];
        _mm_store_ps(entries, enter);
        std::uint32_t inner[4];
        std::uint32_t innerCount = 0;
        for (std::uint32_t mask = hit; mask != 0; mask &= mask - 1) {
            const std::uint32_t slot = std::uint32_t(__builtin_ctz(mask));
            const std::uint32_t word = node.word[slot];
            if (word & 1u)
                testTriangle(word >> 1);
            else
                inner[innerCount++] = slot;
        }
        // Nearest last on the stack, so that it is taken first; one farther than a hit found meanwhile waits
        // only to be dropped.
        for (std::uint32_t k = 1; k < innerCount; ++k) {
            for (std::uint32_t m = k; m > 0 && entries[inner[m]] > entries[inner[m - 1]]; --m)
                std::swap(inner[m], inner[m - 1]);
        }
        for (std::uint32_t k = 0; k < innerCount; ++k) {
            if (entries[inner[k]] <= nearest_)
                stack[depth++] = Pending { node.word[inner[k]] >> 1, entries[inner[k]] };
        }
    }
}

} // namespace Opcode
