/*
 * Casts one ray at a model's triangles and keeps a single hit, the nearest. The collide call sets
 * up per-ray state (inverse direction, parallel axes, hit limit) that every other method reads, so
 * it must run first. It then tests a lone triangle directly, or checks the root box and walks
 * either the binary tree or the four-wide index. Both walks send their hits through keepNearest,
 * which lowers nearest_. That value is also the far end of the box tests, so each hit kept lets
 * the walks drop more of the tree.
 */
#include "engines/collision/src/RayCollider.h"

#include "utils/src/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <smmintrin.h>

namespace Opcode {

namespace {

// As an entry distance this fails `entry <= nearest_` for any finite limit, so callers need no
// separate flag for a box that was not hit.
constexpr float miss = std::numeric_limits<float>::infinity();

bool processorHasSse41()
{
    // A function-local static is initialised once, on the first call, so later colliders reuse the
    // answer.
    static const bool has = (Qvx::cpuFeatures() & Qvx::CpuFeatureSse41) != 0;
    return has;
}

} // namespace

// The default limit is the largest finite float, not infinity, so a missed box still compares as
// farther than the limit.
RayCollider::RayCollider()
    : simd_(processorHasSse41())
    , maxDistance_(std::numeric_limits<float>::max())
{
}

bool RayCollider::collide(const Point& origin, const Point& direction, const Model* model)
{
    if (!setupModel(model))
        return false;
    // keepNearest reads FlagContact to tell a first hit from a later one, so a contact from an
    // earlier cast must not survive into this one.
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
            // The zero inverse is a placeholder that avoids dividing by zero. The bit set here is
            // what makes the box tests treat this axis separately.
            parallelAxes_ |= 1u << axis;
            inverse_[axis] = 0.f;
        } else {
            inverse_[axis] = 1.f / d[axis];
        }
    }
    // simdSlabs loads four floats from inverse_; this fills the lane that is no axis.
    inverse_[3] = 0.f;
    // Distances count in lengths of `direction`, which is not normalised here: with direction (2,
    // 0, 0), a plane 10 units along x lies at distance 5.
    nearest_ = maxDistance_;
    face_ = CollisionFace();

    if (model->hasSingleNode()) {
        testTriangle(0);
    } else if (!model->tree().empty()) {
        // Both walks assume that the box of the node they start at has been entered, so the root
        // is tested here.
        const float rootEntry = entry(model->tree().node(0));
        if (rootEntry <= nearest_) {
            if (simd_ && !model->rayIndex().empty())
                traverseWide(model->rayIndex(), rootEntry);
            else
                traverse(0);
        }
    }
    // True means that the cast ran, not that it hit; FlagContact and face_ tell that.
    return true;
}

void RayCollider::testTriangle(std::uint32_t triangle)
{
    ++primitiveTests_;
    float distance, u, v;
    if (!rayTriangle(origin_, direction_, mesh_->triangle(triangle), distance, u, v))
        return;
    keepNearest(triangle, distance, u, v);
}

inline void RayCollider::keepNearest(std::uint32_t face, float distance, float u, float v)
{
    // The nearest hit; of hits at one distance the first found stays.
    if (distance < nearest_ || (!(flags_ & FlagContact) && distance <= nearest_)) {
        // A first hit exactly at the limit counts: with maxDistance_ 10, a hit at 10 is kept while
        // FlagContact is clear, and a second one at 10 is not. From here on, boxes entered beyond
        // this distance are dropped.
        nearest_ = distance;
        face_ = CollisionFace { face, distance, u, v };
        flags_ |= FlagContact;
    }
}

// Works as testTriangle does, but from the corner and edges stored in the index, without reading
// the mesh. A record's number is not the triangle's, so the hit is reported under the record's
// `face`.
inline void RayCollider::testRecord(const RayIndex::Triangle& triangle)
{
    ++primitiveTests_;
    float distance, u, v;
    const float dir[3] = { direction_.x, direction_.y, direction_.z };
    if (!rayTriangleEdges(origin_, dir, triangle.corner0, triangle.edge1, triangle.edge2, distance, u, v))
        return;
    keepNearest(triangle.face, distance, u, v);
}

// Two to four triangles at once: each lane computes what testRecord computes, in the same order of
// operations, and hits are kept in slot order as one by one.
__attribute__((target("sse4.1"))) void RayCollider::testRecords(
    const RayIndex& index, const std::uint32_t* records, std::uint32_t count)
{
    primitiveTests_ += count;
    alignas(16) float corner[3][4], edge1[3][4], edge2[3][4];
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        // Lanes past `count` repeat the first record, so that they hold readable data; the mask
        // further down discards their results.
        const RayIndex::Triangle& t = index.triangle(records[lane < count ? lane : 0]);
        for (int axis = 0; axis < 3; ++axis) {
            corner[axis][lane] = t.corner0[axis];
            edge1[axis][lane] = t.edge1[axis];
            edge2[axis][lane] = t.edge2[axis];
        }
    }
    const __m128 d[3] = { _mm_set1_ps(direction_.x), _mm_set1_ps(direction_.y), _mm_set1_ps(direction_.z) };
    const __m128 e1[3] = { _mm_load_ps(edge1[0]), _mm_load_ps(edge1[1]), _mm_load_ps(edge1[2]) };
    const __m128 e2[3] = { _mm_load_ps(edge2[0]), _mm_load_ps(edge2[1]), _mm_load_ps(edge2[2]) };
    const auto cross = [](const __m128 a[3], const __m128 b[3], __m128 out[3]) {
        out[0] = _mm_sub_ps(_mm_mul_ps(a[1], b[2]), _mm_mul_ps(a[2], b[1]));
        out[1] = _mm_sub_ps(_mm_mul_ps(a[2], b[0]), _mm_mul_ps(a[0], b[2]));
        out[2] = _mm_sub_ps(_mm_mul_ps(a[0], b[1]), _mm_mul_ps(a[1], b[0]));
    };
    const auto dot = [](const __m128 a[3], const __m128 b[3]) {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a[0], b[0]), _mm_mul_ps(a[1], b[1])), _mm_mul_ps(a[2], b[2]));
    };
    // This is the Möller-Trumbore test: p = d x e2 and q = t x e1 give u, v and the distance, each
    // divided by the determinant.
    __m128 p[3], q[3];
    cross(d, e2, p);
    const __m128 det = dot(e1, p);
    // Clearing the sign bit gives |det|, so triangles facing either way are hit. A determinant
    // near zero means a ray almost parallel to the plane, or a degenerate triangle.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 valid = _mm_cmpgt_ps(_mm_and_ps(det, absMask), _mm_set1_ps(1e-12f));
    // A lane with a zero determinant gets an infinity or NaN here. It is already cleared in
    // `valid`, and the later steps only AND into that, so it cannot come back.
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.f), det);
    const __m128 t[3] = { _mm_sub_ps(_mm_set1_ps(origin_.x), _mm_load_ps(corner[0])),
        _mm_sub_ps(_mm_set1_ps(origin_.y), _mm_load_ps(corner[1])),
        _mm_sub_ps(_mm_set1_ps(origin_.z), _mm_load_ps(corner[2])) };
    const __m128 u = _mm_mul_ps(dot(t, p), inverse);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.f);
    valid = _mm_and_ps(valid, _mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmple_ps(u, one)));
    cross(t, e1, q);
    const __m128 v = _mm_mul_ps(dot(d, q), inverse);
    valid = _mm_and_ps(valid, _mm_and_ps(_mm_cmpge_ps(v, zero), _mm_cmple_ps(_mm_add_ps(u, v), one)));
    const __m128 distance = _mm_mul_ps(dot(e2, q), inverse);
    valid = _mm_and_ps(valid, _mm_cmpge_ps(distance, zero));
    // Keeps the real lanes only: for a count of 3 the mask is (1 << 3) - 1 = 7, which drops lane
    // 3.
    std::uint32_t mask = std::uint32_t(_mm_movemask_ps(valid)) & ((1u << count) - 1u);
    if (mask == 0)
        return;
    alignas(16) float us[4], vs[4], distances[4];
    _mm_store_ps(us, u);
    _mm_store_ps(vs, v);
    _mm_store_ps(distances, distance);
    for (; mask != 0; mask &= mask - 1) {
        const std::uint32_t lane = std::uint32_t(__builtin_ctz(mask));
        keepNearest(index.triangle(records[lane]).face, distances[lane], us[lane], vs[lane]);
    }
}

// Returns the distance at which the ray enters the box, or `miss`. The interval starts as [0,
// nearest_], so an origin inside the box gives 0, and a box that begins beyond the nearest hit is
// a miss.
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
            // Example: centre 5, extent 1, origin 0 and direction 2 give lo = 4 * 0.5 = 2 and hi =
            // 6 * 0.5 = 3. With a negative direction lo is the larger, hence the min and max
            // below.
            const float lo = (node.center[axis] - node.extents[axis] - o[axis]) * inverse_[axis];
            const float hi = (node.center[axis] + node.extents[axis] - o[axis]) * inverse_[axis];
            enter = std::max(enter, std::min(lo, hi));
            leave = std::min(leave, std::max(lo, hi));
        }
    }
    return enter <= leave ? enter : miss;
}

// Narrows [enter, leave] as the scalar loop in entry does. It ignores parallel axes, so the caller
// must have rejected those that miss. Four floats must be readable from both `center` and
// `extents`.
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
    // The first step left the maximum of each pair in both its lanes, and this one joins the
    // pairs: (1, 4, 2, -inf) becomes (4, 4, 2, 2), then 4 everywhere.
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
        // A rejected child does not advance `count`, so the next child overwrites its place.
        count += entries[count] <= nearest_ ? 1 : 0;
    }
    if (node.negativeIsLeaf()) {
        testTriangle(node.negativePrimitive());
    } else {
        children[count] = node.negativeChild();
        entries[count] = entry(tree.node(children[count]));
        count += entries[count] <= nearest_ ? 1 : 0;
    }
    // On equal entries the positive child stays first.
    if (count == 2 && entries[1] < entries[0]) {
        std::swap(children[0], children[1]);
        std::swap(entries[0], entries[1]);
    }
    for (int k = 0; k < count; ++k) {
        // Checked again because nearest_ may have dropped since the entry was computed, through a
        // leaf or the nearer child: with entries 2 and 5 and a hit at 3, the second child is
        // skipped.
        if (entries[k] <= nearest_)
            traverse(children[k]);
    }
}

// Casts through the four-wide index: the same box entries as the binary walk, four at a time. Triangles
// right below a node are tested first (they may shorten the ray), then the nodes below, nearer first.
__attribute__((target("sse4.1"))) void RayCollider::traverseWide(const RayIndex& index, float rootEntry)
{
    // The entry distance waits with the node, so a node that has fallen behind a newer hit is
    // dropped without another box test.
    struct Pending
    {
        std::uint32_t node;
        float entry;
    };
    // A node pushes three slots at most, since the nearest goes into `next`. The depth of the
    // index must keep the total within stackSize.
    Pending stack[RayIndex::stackSize];
    std::uint32_t depth = 0;
    const __m128 origin[3] = { _mm_set1_ps(origin_.x), _mm_set1_ps(origin_.y), _mm_set1_ps(origin_.z) };
    const __m128 inverse[3] = { _mm_set1_ps(inverse_[0]), _mm_set1_ps(inverse_[1]), _mm_set1_ps(inverse_[2]) };
    // The nearest node entered is taken next without a round trip through the stack.
    Pending next { 0, rootEntry };
    for (;;) {
        // This one test covers a box beyond the nearest hit and a finished branch, whose entry was
        // set to `miss`. The walk ends when the stack is empty too.
        if (next.entry > nearest_) {
            if (depth == 0)
                break;
            next = stack[--depth];
            continue;
        }
        const RayIndex::Node& node = index.node(next.node);
        // If no inner slot is hit, this stays and makes the next round pop the stack.
        next.entry = miss;
        __m128 enter = _mm_setzero_ps();
        __m128 leave = _mm_set1_ps(nearest_);
        __m128 inside = _mm_castsi128_ps(_mm_set1_epi32(-1));
        for (int axis = 0; axis < 3; ++axis) {
            const __m128 low = _mm_load_ps(node.low[axis]);
            const __m128 high = _mm_load_ps(node.high[axis]);
            if (parallelAxes_ & (1u << axis)) {
                // The origin between the faces (an unused slot's are both infinite: outside).
                inside
                    = _mm_and_ps(inside, _mm_and_ps(_mm_cmple_ps(low, origin[axis]), _mm_cmple_ps(origin[axis], high)));
                // The inverse is 0 on this axis, and an infinite face times 0 would be NaN, so the
                // slab arithmetic must be skipped.
                continue;
            }
            const __m128 lo = _mm_mul_ps(_mm_sub_ps(low, origin[axis]), inverse[axis]);
            const __m128 hi = _mm_mul_ps(_mm_sub_ps(high, origin[axis]), inverse[axis]);
            enter = _mm_max_ps(enter, _mm_min_ps(lo, hi));
            leave = _mm_min_ps(leave, _mm_max_ps(lo, hi));
        }
        boxTests_ += 4;
        const std::uint32_t hit = std::uint32_t(_mm_movemask_ps(_mm_and_ps(inside, _mm_cmple_ps(enter, leave))));
        if (hit == 0)
            continue;
        alignas(16) float entries[4];
        _mm_store_ps(entries, enter);
        std::uint32_t inner[4], records[4];
        std::uint32_t innerCount = 0, recordCount = 0;
        for (std::uint32_t mask = hit; mask != 0; mask &= mask - 1) {
            const std::uint32_t slot = std::uint32_t(__builtin_ctz(mask));
            const std::uint32_t word = node.word[slot];
            // The low bit marks a triangle record and the rest is the index: word 13 is record 6,
            // word 12 is node 6. Inner slots are kept by slot number, because `entries` is indexed
            // that way.
            if (word & 1u)
                records[recordCount++] = word >> 1;
            else
                inner[innerCount++] = slot;
        }
        if (recordCount == 1)
            testRecord(index.triangle(records[0]));
        else if (recordCount > 1)
            testRecords(index, records, recordCount);
        // Nearest last: it is taken next, the others wait on the stack nearer on top; one farther than a hit
        // found meanwhile waits only to be dropped.
        for (std::uint32_t k = 1; k < innerCount; ++k) {
            // Insertion sort, farthest first: entries 3, 7, 5 become 7, 5, 3, so 7 and then 5 are
            // pushed and 3 is visited next.
            for (std::uint32_t m = k; m > 0 && entries[inner[m]] > entries[inner[m - 1]]; --m)
                std::swap(inner[m], inner[m - 1]);
        }
        for (std::uint32_t k = 0; k + 1 < innerCount; ++k) {
            // The triangles tested just above may have lowered nearest_, so slots now behind the
            // hit are not pushed. The last slot needs no check here, as the top of the loop makes
            // it.
            if (entries[inner[k]] <= nearest_)
                stack[depth++] = Pending { node.word[inner[k]] >> 1, entries[inner[k]] };
        }
        if (innerCount > 0)
            next = Pending { node.word[inner[innerCount - 1]] >> 1, entries[inner[innerCount - 1]] };
    }
}

} // namespace Opcode
