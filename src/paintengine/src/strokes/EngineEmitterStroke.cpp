/*
 * Turns painted strokes into stamp items, in mesh or UV space, resuming where the last evaluation
 * stopped. Evaluator::evaluate finds the stroke its stamper was working on, then runs a
 * StrokeProducer over it and over each later stroke of the request. The producer moves every copy
 * along the path one position at a time: it draws the random values, places the point on the
 * surface, builds the stamp and hands it to the page writer. The StrokeStamper holds all that must
 * survive between calls, so a stamp depends on the order of draws and sweeps. Evaluator::rewind
 * walks the written items backwards to find where a consumer of earlier stamps must restart.
 */
#include "paintengine/src/strokes/EngineEmitterStroke.h"

#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/core/MemberChange.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineStampGeometry.h"
#include "paintengine/src/strokes/EngineStampOrigin.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"

#include <Eigen/LU>
#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Qvx::PaintEngine {

using PaintData::DataBrushSizeSpace_Object;
using PaintData::DataBrushSizeSpace_Texture;
using PaintData::DataBrushSizeSpace_Viewport;
using PaintData::DataViewType_3D;

std::pair<float, float> stampCosSin(float a)
{
    // Folds t to its distance from the nearest whole turn, less a quarter, and evaluates an odd
    // polynomial close to sin(2πx), so fold(t) is about -cos(2πt). The folding keeps x within
    // ±0.25, where the polynomial fits.
    auto fold = [](float t) {
        const float at = std::abs(t);
        const float f = at - std::floor(at);
        const float x = std::min(f, 1.0f - f) - 0.25f;
        const float x2 = x * x;
        return x * (6.2831855f + x2 * (-41.341702f + x2 * (81.605247f + x2 * -74.137184f)));
    };
    // The angle becomes turns, and the two phase shifts make cosine and sine out of the one curve.
    // For a = 0 the first call gets 0.5, so x is 0.25 and the result is about 1; the second gets
    // 0.25, so x is 0 and the result is 0.
    const float turns = a * 0.15915494f;
    return { fold(0.5f - turns), fold(0.25f + turns) };
}

// ---------------------------------------------------------------------------------------------------------------

EngineEmitterStroke::StrokeStamper::StrokeStamper(const PaintData::DataStroke& stroke, int32_t index)
    : EngineStrokeSampler(stroke)
    , strokeIndex(index)
    , strokeUid(stroke.uid)
{
    // Copy 0 is the stroke itself and the symmetry duplicates follow it, so the vector holds at
    // least one element.
    const uint32_t duplicates = strokeDuplicateCount(stroke);
    copies.resize(std::size_t(duplicates) + 1);
    buildDuplicates(stroke, copies.data(), uint32_t(copies.size()));
    copies[0].copySeed = stroke.randomSeed;
    copies[0].stampSeedBase = int32_t(seedStreamsAndNext(copies[0].streams, copies[0].copySeed, 6));
    // The seeds of the duplicates come from the sampler's own generator, one draw per copy in
    // index order. Another draw before or between these would change all stamps of the later
    // copies.
    for (std::size_t i = 1; i < copies.size(); ++i) {
        copies[i].copySeed = static_cast<uint32_t>(random()());
        copies[i].stampSeedBase = int32_t(seedStreamsAndNext(copies[i].streams, copies[i].copySeed, 6));
    }
}

void EngineEmitterStroke::StrokeStamper::resetCopy(std::size_t copy)
{
    // stampCount, stampSeedBase and lastSize are kept, so the copy goes through the same positions
    // and draws again while stamp numbering carries on.
    StampInstance& instance = copies[copy];
    seedStreams(instance.streams, instance.copySeed, 6);
    instance.arcPosition = 0.0f;
    instance.positionTaken = false;
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// Where one path point lands. A scale that place() does not fill in stays 1 and so has no effect
// as a factor or divisor in sizes().
struct Placement
{
    Eigen::Vector2f uv = Eigen::Vector2f::Zero();
    StampSurfacePoint point;
    float h = 1.0f; // screen units per object unit (3-D strokes)
    float m = 1.0f; // UV units per object unit
};

// Places the stamps of one stroke that its current points allow, for every copy in lockstep.
template <typename Item> class StrokeProducer
{
public:
    static constexpr bool kMesh = std::is_same_v<Item, EngineStampItem3D>;
    using Page = EngineStampPage<Item>;
    using Stamper = EngineEmitterStroke::StrokeStamper;
    using Instance = EngineEmitterStroke::StampInstance;

    StrokeProducer(Stamper& stamper, EngineStampPageWriter<Item>& writer, EngineBrushContext& brush,
        const PaintData::DataEmitterStroke& emitter, EngineNormalDistribution& jitterDraw, bool clone)
        : stamper_(stamper)
        , writer_(writer)
        , brush_(brush)
        , emitter_(emitter)
        , jitterDraw_(jitterDraw)
        , clone_(clone)
        , stroke_(stamper.stroke())
        , view3D_(stroke_.viewType == DataViewType_3D)
        , sizeSpace_(int(brush.brush().brushSizeSpace))
        , mesh_(brush.paintContext())
        // A miss moves on by at least this much along the path.
        , missMinimum_(kMesh && !view3D_ ? 0.01f : 0.05f)
    {
    }

    void run()
    {
        // Each sweep gives every copy at most one position, so the items of the copies lie
        // interleaved in the pages. rewind() relies on this to find one item of each copy close to
        // the end. The loop stops when a sweep leaves no progress flagged, normally because the
        // path has no further point yet.
        bool progressing = true;
        while (progressing) {
            progressing = false;
            for (std::size_t c = 0; c < stamper_.copies.size(); ++c)
                step(c, progressing);
        }
    }

private:
    // The minimum keeps a miss moving even when the step is 0, as it is at a copy's first
    // position: with a minimum of 0.05 the arc position goes from 0 to 0.05.
    void miss(Instance& copy, float step) { copy.arcPosition += std::max(step, missMinimum_); }

    // The surface place of a path point for one copy (its UV, surface point and scale factors); nothing on a miss.
    std::optional<Placement> place(const Instance& copy, const Eigen::Vector2f& point)
    {
        Placement at;
        if (view3D_) {
            // A stroke painted in the 3-D view has points on the screen, so it needs both a mesh
            // to hit and the camera of this copy.
            if (!mesh_ || !copy.camera)
                return std::nullopt;
            const std::optional<StampSurfacePoint> hit = pickSurface(*mesh_, *copy.camera, point);
            if (!hit)
                return std::nullopt;
            at.point = *hit;
            at.uv = hit->uv;
            at.h = viewportScale(*copy.camera, hit->position);
            at.m = brush_.uvScaleAt(at.uv.x(), at.uv.y());
            return at;
        }
        // The original of a flat stroke is already in UV space and needs the mesh just for mesh
        // stamps. A duplicate must be carried over the surface to its own UV place, so it needs
        // the mesh in both stamp spaces.
        if (!copy.isDuplicate) {
            at.uv = point;
            if constexpr (kMesh) {
                if (!mesh_)
                    return std::nullopt;
                const std::optional<StampSurfacePoint> q = surfaceAtUV(*mesh_, point);
                if (!q)
                    return std::nullopt;
                at.point = *q;
            }
        } else {
            if (!mesh_)
                return std::nullopt;
            const std::optional<StampSurfacePoint> q = carryOver(*mesh_, point, copy, kMesh);
            if (!q)
                return std::nullopt;
            at.point = *q;
            at.uv = q->uv;
        }
        if (sizeSpace_ == DataBrushSizeSpace_Object || kMesh)
            at.m = brush_.uvScaleAt(at.uv.x(), at.uv.y());
        return at;
    }

    // (path size, drawn size in object units for mesh stamps or UV size for UV stamps).
    std::pair<float, float> sizes(const Placement& at, float size) const
    {
        if constexpr (kMesh) {
            // The floor applies to the spacing size, not to the drawn size. With a brush size of
            // 0.5 and pressure shrinking the stamp to 0.0001, spacing still uses 1/1024, so a
            // faint end of a stroke does not take a huge number of steps.
            const float S = std::max(size, std::min(brush_.brush().brushSize, 1.0f / 1024.0f));
            if (view3D_) {
                if (sizeSpace_ == DataBrushSizeSpace_Object)
                    return { at.h * S, size };
                if (sizeSpace_ == DataBrushSizeSpace_Texture)
                    return { at.h * S / at.m, size / at.m };
                return { S, size / at.h };
            }
            if (sizeSpace_ == DataBrushSizeSpace_Object)
                return { at.m * S, size };
            return { S, size / at.m };
        } else {
            // The first value is in the units of the stroke's path, the second in UV units. For an
            // object size of 0.1 with h = 500 and m = 2, the path size is 50 screen units and the
            // stamp is 0.2 wide in UV.
            if (view3D_) {
                if (sizeSpace_ == DataBrushSizeSpace_Object)
                    return { at.h * size, at.m * size };
                if (sizeSpace_ == DataBrushSizeSpace_Texture)
                    return { at.h * size / at.m, size };
                return { size, size / at.h * at.m };
            }
            if (sizeSpace_ == DataBrushSizeSpace_Object)
                return { at.m * size, at.m * size };
            return { size, size };
        }
    }

    float correctedStep(const Instance& copy, float step, bool& ok)
    {
        ok = true;
        // Shortens the step where the last mesh stamp looks narrower on the screen than its
        // nominal size, as on a surface turned away from the camera. Without this, stamps spaced
        // by screen size would leave gaps there.
        if (!(kMesh && view3D_ && copy.stampCount > 0 && copy.camera))
            return step;
        const EngineStrokePath::Position a = stamper_.pointAt(copy.arcPosition + step * 0.125f);
        const EngineStrokePath::Position b = stamper_.pointAt(copy.arcPosition);
        // The direction needs a point an eighth of a step ahead. If the path does not reach it
        // yet, the copy is left unchanged and the same step is tried again at the next evaluation.
        if (!a.found || !b.found) {
            ok = false;
            return step;
        }
        Eigen::Vector2f A(a.x, a.y);
        const Eigen::Vector2f B(b.x, b.y);
        if (A != B) {
            const Eigen::Vector2f d = A - B;
            const float length = std::sqrt(d.x() * d.x() + d.y() * d.y());
            // Moves A to half the last stamp size from B in the direction of travel, where the
            // edge would be if the stamp faced the camera.
            A = B + d / length * 0.5f * copy.lastSize;
        }
        const Eigen::Vector2f hit = rayIntoStamp(*copy.camera, A, copy.lastTransform);
        const float dx = hit.x() - 0.5f;
        const float dy = hit.y() - 0.5f;
        // Stamp coordinates have their centre at 0.5, so r is 1 at the edge. A ray that lands at x
        // = 1.5, y = 0.5 gives r = 2 and halves the step; r below 1 leaves it alone. The lower
        // clamp of 1/128 keeps a stamp seen edge-on from stopping the copy.
        const float r = 2.0f * std::sqrt(dx * dx + dy * dy);
        float factor = r != 0.0f ? 1.0f / r : 1.0f;
        factor = std::clamp(factor, 0.0078125f, 1.0f);
        return step * factor;
    }

    // The stamp frame of a mesh stamp at a placement, before follow path and finishing.
    void frameAt(StampFrame& frame, const Placement& at, const Instance& copy)
    {
        if (view3D_)
            frameFromHit(frame, at.point.position, at.point.normal, copy, int(brush_.brush().alignment));
        else
            frameFromSurface(frame, at.point, copy);
    }

    void step(std::size_t index, bool& progressing)
    {
        // Takes one position for one copy. Up to the point where the arc position is stored
        // nothing in the copy changes, so an early return can be repeated when the stroke has
        // grown.
        Instance& copy = stamper_.copies[index];
        const float spacing = emitter_.spacing;
        float step = copy.stampCount == 0 ? 0.0f : spacing * copy.lastSize;
        // Only a copy's first position may repeat its arc position; a step that does not move would take the
        // same position in every sweep for ever.
        const bool firstPosition = copy.stampCount == 0 && !copy.positionTaken;
        if (!firstPosition && !(std::isfinite(step) && step > 0.0f))
            step = missMinimum_;
        bool ok = true;
        step = correctedStep(copy, step, ok);
        if (!ok)
            return;
        const float s = copy.arcPosition + step;
        if (!std::isfinite(s))
            return;
        const EngineStrokePath::Position p = stamper_.pointAt(s);
        if (!p.found)
            return;
        // The position is now used up, whatever happens below. Dropped stamps also report
        // progress, so the copy goes on to look at the rest of the path.
        copy.arcPosition = s;
        copy.positionTaken = true;
        progressing = true;

        // The draws, in their fixed order.
        auto [flow, size] = brush_.drawFlowSize(copy.streams);
        // Full pressure leaves the values as they are. At pressure 0.5 with a factor of 0.8, flow
        // is multiplied by -0.5 * 0.8 + 1 = 0.6.
        if (emitter_.pressure2Flow != 0.0f || emitter_.pressure2Size != 0.0f) {
            const float pressure = stamper_.pressureAt(p.t);
            flow *= (pressure - 1.0f) * emitter_.pressure2Flow + 1.0f;
            size *= (pressure - 1.0f) * emitter_.pressure2Size + 1.0f;
        }
        float jitterRadius = 0.0f;
        float jitterAngle = 0.0f;
        if (emitter_.positionJitter != 0.0f) {
            jitterDraw_.reset(); // two fresh uniforms per draw; the spare is never used
            const float d = normal(jitterDraw_, copy.streams[StampRandomStreams::Distance]);
            // Limits the distance to three sigma and keeps its sign: a draw of -3.5 sigma has an
            // excess of 0.5 sigma and becomes -3 sigma. As the radius may be negative, a direction
            // within half a turn is enough to reach all sides.
            const float limit = 3.0f * std::abs(jitterDraw_.sigma);
            const float excess = std::max(std::abs(d) - limit, 0.0f);
            jitterRadius = d < 0.0f ? d + excess : d - excess;
            jitterAngle = copy.streams.uniform01(StampRandomStreams::Direction) * 3.1415927f;
        }
        // The uniform value maps to a symmetric range around the set rotation. With rotation 0.5,
        // jitter 0.2 and a draw of 0.25, the angle is 0.5 + 0.2 * 0.5 = 0.6.
        float angle = emitter_.rotation;
        if (emitter_.rotationJitter != 0.0f)
            angle = emitter_.rotation
                + emitter_.rotationJitter * (1.0f - 2.0f * copy.streams.uniform01(StampRandomStreams::Rotation));
        // This test comes after the draws so that an invisible stamp uses as many random values as
        // a visible one. The negated comparisons also drop NaN.
        if (!(flow > 0.0f) || !(size > 0.0f))
            return;

        const Eigen::Vector2f point(p.x, p.y);
        const std::optional<Placement> at = place(copy, point);
        if (!at) {
            miss(copy, step);
            return;
        }
        // The source is the same path point shifted by the clone offset and placed in the same
        // way. If either end misses the surface the whole stamp is dropped, so a clone item is not
        // written without its partner.
        std::optional<Placement> source;
        const Eigen::Vector2f cloneOffset(stroke_.cloneTranslation.x(), stroke_.cloneTranslation.y());
        if (clone_) {
            source = place(copy, point + cloneOffset);
            if (!source) {
                miss(copy, step);
                return;
            }
        }
        const auto [lastSize, drawn] = sizes(*at, size);
        // Spacing of the next step follows the size just computed, with pressure included, so
        // stamps move closer together as the stroke thins.
        copy.lastSize = lastSize;

        StampFrame frame;
        StampFrame sourceFrame;
        float sourceAngle = angle;
        if constexpr (kMesh) {
            frame.drawnSize = drawn;
            frameAt(frame, *at, copy);
            if (source) {
                sourceFrame.drawnSize = sizes(*source, size).second;
                frameAt(sourceFrame, *source, copy);
            }
        }

        if (emitter_.followPath) {
            const float t = copy.stampCount == 0 ? spacing * 0.5f * copy.lastSize
                                                 : std::max(0.0f, copy.arcPosition - step * 0.5f);
            // Later stamps take their heading from the point half a step behind them.
            const EngineStrokePath::Position q = stamper_.pointAt(t);
            if (!q.found) {
                // The stroke is still too short to give a first stamp its heading. The copy
                // returns to the start with its streams re-seeded, so the next evaluation repeats
                // the same draws instead of continuing with new ones.
                stamper_.resetCopy(index);
                progressing = false;
                return;
            }
            const Eigen::Vector2f d
                = copy.stampCount == 0 ? Eigen::Vector2f(q.x - p.x, q.y - p.y) : Eigen::Vector2f(p.x - q.x, p.y - q.y);
            if (kMesh && view3D_) {
                // The first two rows of the view matrix are the camera's right and up axes in
                // world space, so this turns the screen direction into a world direction that both
                // frames can follow.
                const Eigen::Matrix4f& V = copy.camera->view;
                const Eigen::Vector3f world = d.x() * Eigen::Vector3f(V(0, 0), V(0, 1), V(0, 2))
                    + d.y() * Eigen::Vector3f(V(1, 0), V(1, 1), V(1, 2));
                followTangent(frame, world, copy);
                if (source)
                    followTangent(sourceFrame, world, copy);
            } else if (d.x() != 0.0f || d.y() != 0.0f) {
                // The angle is measured from the +y axis: a heading of (0, 1) adds 0 and (1, 0)
                // adds a quarter turn. A zero heading has no direction and leaves the angle alone.
                angle += std::atan2(d.x(), d.y());
                sourceAngle += std::atan2(d.x(), d.y());
            }
        }

        // The low 16 bits of the seed equal those of the stamp count: base 0x00010002 with count 3
        // gives 0x00030003. Within one copy the seeds therefore repeat after 65536 stamps.
        const uint32_t seed = stampSeed(uint32_t(copy.stampSeedBase), uint32_t(copy.stampCount));
        // Packs the stroke index and copy number into the item, and rewind() reads them back to
        // tell strokes and copies apart.
        const uint32_t origin = stampOrigin(uint32_t(stamper_.strokeIndex), uint32_t(index));
        const auto [c, s2] = stampCosSin(jitterAngle);
        if constexpr (kMesh) {
            finishFrame(frame, angle);
            // The frame maps stamp space to object space; items store the inverse, which takes a
            // surface point into the stamp.
            const Eigen::Matrix4f transform = frame.matrix.inverse();
            Eigen::Matrix4f sourceTransform = Eigen::Matrix4f::Identity();
            if (source) {
                finishFrame(sourceFrame, angle);
                sourceTransform = sourceFrame.matrix.inverse();
            }
            // A stamp that is not finite (a zero-length normalisation, a singular matrix) would cover the whole
            // surface on the GPU: it is passed over like a miss.
            if (!transform.allFinite() || !sourceTransform.allFinite()) {
                miss(copy, step);
                return;
            }
            // Kept without jitter because correctedStep() measures from the path; a shifted stamp
            // would distort the spacing. Skipped stamps store it too, so a replay passes through
            // the same states.
            copy.lastTransform = transform;
            // A clone stamp is two items, source first and destination second. skipOne() is asked
            // once per item, so a plain stamp, which has no source, must not reach this call.
            if (source && !writer_.skipOne())
                write3D(seed, p.t, origin, flow, sourceTransform);
            if (!writer_.skipOne()) {
                Eigen::Matrix4f jittered = transform;
                if (jitterRadius != 0.0f) {
                    Eigen::Matrix4f T = Eigen::Matrix4f::Identity();
                    T(0, 3) = jitterRadius * c;
                    T(1, 3) = jitterRadius * s2;
                    // Multiplying from the left shifts in stamp space, so the jitter grows with
                    // the stamp. The clone source stays on the path.
                    jittered = T * transform;
                }
                write3D(seed, p.t, origin, flow, jittered);
            }
        } else {
            const float uvSize = drawn;
            float sourceSize = 0.0f;
            if (source) {
                sourceSize = sizes(*source, size).second;
                // A UV item has no frame, so the difference in orientation between the two surface
                // places has to go into the source angle.
                sourceAngle += relativeSourceTurn(copy, point, cloneOffset, *at, *source);
            }
            const bool finite = std::isfinite(at->uv.x()) && std::isfinite(at->uv.y()) && std::isfinite(uvSize)
                && std::isfinite(angle)
                && (!source
                    || (std::isfinite(source->uv.x()) && std::isfinite(source->uv.y()) && std::isfinite(sourceSize)
                        && std::isfinite(sourceAngle)));
            if (!finite) {
                miss(copy, step);
                return;
            }
            if (source && !writer_.skipOne())
                writeUV(seed, p.t, origin, flow, source->uv, sourceSize, sourceAngle);
            if (!writer_.skipOne()) {
                Eigen::Vector2f position = at->uv;
                if (jitterRadius != 0.0f) {
                    const float r = view3D_ && sizeSpace_ == DataBrushSizeSpace_Viewport ? uvSize * at->h : uvSize;
                    position.x() += jitterRadius * r * c;
                    position.y() += jitterRadius * r * s2;
                }
                writeUV(seed, p.t, origin, flow, position, uvSize, angle);
            }
        }
        // Counts stamps, not items or positions: a clone pair adds one, a skipped stamp adds one,
        // a miss adds none. The seeds thus have no gaps.
        ++copy.stampCount;
    }

    // The turn between a UV clone source and its destination.
    float relativeSourceTurn(const Instance& copy, const Eigen::Vector2f& point, const Eigen::Vector2f& offset,
        const Placement& destination, const Placement& source)
    {
        // The camera pointer was checked when both places were found. The tangents are compared
        // around the viewing axis because the offset was applied on the screen.
        if (view3D_) {
            const Eigen::Vector3f back = copy.camera->inverseView.col(2).head<3>().normalized();
            return relativeTurn(source.point.tangent, destination.point.tangent, back);
        }
        // Source and destination of an undivided flat stroke differ by a plain shift in UV, so
        // there is no turn.
        if (!copy.isDuplicate || !mesh_)
            return 0.0f;
        const std::optional<StampSurfacePoint> d0 = surfaceAtUV(*mesh_, point);
        const std::optional<StampSurfacePoint> s0 = surfaceAtUV(*mesh_, point + offset);
        if (!d0 || !s0)
            return 0.0f;
        // A duplicate adds two turns: the one between source and destination at the original
        // stroke, and the one between their carried-over places.
        return relativeTurn(s0->tangent, d0->tangent, d0->normal)
            + relativeTurn(source.point.tangent, destination.point.tangent, destination.point.normal);
    }

    void write3D(uint32_t seed, float time, uint32_t origin, float flow, const Eigen::Matrix4f& transform)
    {
        if constexpr (kMesh) {
            EngineStampItem3D* item = writer_.reserve().first;
            item->seed = seed;
            item->time = time;
            item->origin = origin;
            item->flow = flow;
            // Eigen stores the matrix column by column by default, and the item takes the sixteen
            // values in that order.
            std::copy(transform.data(), transform.data() + 16, item->transform);
            writer_.commit(1);
        }
    }

    void writeUV(uint32_t seed, float time, uint32_t origin, float flow, const Eigen::Vector2f& position, float size,
        float angle)
    {
        if constexpr (!kMesh) {
            EngineStampItemUV* item = writer_.reserve().first;
            item->seed = seed;
            item->time = time;
            item->origin = origin;
            item->flow = flow;
            item->position[0] = position.x();
            item->position[1] = position.y();
            item->size = size;
            item->angle = angle;
            writer_.commit(1);
        }
    }

    // The producer borrows everything by reference and lives for one run over one stroke; what
    // must last is in the stamper. mesh_ may be null.
    Stamper& stamper_;
    EngineStampPageWriter<Item>& writer_;
    EngineBrushContext& brush_;
    const PaintData::DataEmitterStroke& emitter_;
    EngineNormalDistribution& jitterDraw_;
    bool clone_;
    const PaintData::DataStroke& stroke_;
    bool view3D_;
    int sizeSpace_;
    EngineTextureSetContext* mesh_;
    float missMinimum_;
};

// The item with relative index k of a chain, or null when it is not held.
template <typename Item> const Item* heldItem(const EngineStampPageList<Item>& pages, uint64_t k)
{
    if (k < pages.first())
        return nullptr;
    // Walks the pages, taking off their counts. With first() = 100 and pages of 64 items, k = 170
    // starts as 70 and ends as item 6 of the second page.
    uint64_t i = k - pages.first();
    for (const EngineStampPageHead& head : pages.pages()) {
        const auto* page = EngineStampPage<Item>::from(&head);
        if (i < page->count())
            return page->items() + i;
        i -= page->count();
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

EngineEmitterStroke::EngineEmitterStroke(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
    : EngineEmitterBase(parent, snapshot)
{
}

void EngineEmitterStroke::onUnhandledChange(const EngineChangeSet*)
{
    pushChange(MemberChange(0, -1, this));
}

const PaintData::DataEmitterStroke& EngineEmitterStroke::data() const
{
    // The cast is unchecked, so the snapshot of this object must be a stroke emitter's data.
    return *static_cast<const PaintData::DataEmitterStroke*>(snapshot());
}

std::unique_ptr<EngineEmitterEval3D> EngineEmitterStroke::createEvaluator3D(EngineStampPagePools& pools, int mode)
{
    // The new evaluator continues the numbering of the last one and keeps a pointer to the emitter
    // data, which must outlive it.
    return std::make_unique<Evaluator3D>(lastEvaluator(), &pools.pool3D(), &data(), mode);
}

std::unique_ptr<EngineEmitterEvalUV> EngineEmitterStroke::createEvaluatorUV(EngineStampPagePools& pools, int mode)
{
    return std::make_unique<EvaluatorUV>(lastEvaluator(), &pools.poolUV(), &data(), mode);
}

// base_ is read from the previous evaluator once, here. Stamps that one adds later do not move
// this evaluator's indices.
template <typename Page>
EngineEmitterStroke::Evaluator<Page>::Evaluator(
    EngineEmitterEvalBase* prev, EngineStampPagePool* pool, const PaintData::DataEmitterStroke* data, int mode)
    : Base(prev, pool)
    , emitterData_(data)
    , mode_(mode)
    , base_(prev ? prev->end() : 0)
    , jitterDraw_(0.0f, data->positionJitter)
{
}

template <typename Page> void EngineEmitterStroke::Evaluator<Page>::prepare(EngineBrushContext& brush)
{
    // Asks for the UV scale wherever sizes() needs m: for mesh stamps with texture sizes or flat
    // strokes, for UV stamps with other sizes or 3-D strokes.
    const bool textureSizes = brush.brush().brushSizeSpace == DataBrushSizeSpace_Texture;
    const bool wanted = std::is_same_v<Item, EngineStampItem3D>
        ? textureSizes || (brush.viewKinds() & EngineBrushContext::StrokesIn2D)
        : !textureSizes || (brush.viewKinds() & EngineBrushContext::StrokesIn3D);
    if (wanted)
        brush.requestUVScale();
}

template <typename Page> uint64_t EngineEmitterStroke::Evaluator<Page>::evaluate(Request& request)
{
    this->update(request.strokeFirst, request.strokeLast);
    if (mode_ != Plain && mode_ != Clone)
        return 0;
    if (!request.brush)
        return base_;
    const PaintData::DataBrush& brush = request.brush->brush();
    if (!(brush.brushSize > 0.0f) || !(brush.flow > 0.0f))
        return base_;
    // The target relative to this evaluator, held at 0 without unsigned wrap: with base 8, target
    // 12 gives 4 and target 5 gives 0.
    const uint64_t start = request.target - std::min(request.target, base_);
    // The wanted stamps are no longer held, so the stamper is dropped and the strokes are replayed
    // from the beginning.
    if (start < this->pages().first())
        stamper_.reset();
    EngineStampPageWriter<Item> writer(this->pages(), request.consumer, start);
    bool first = true;
    // With a live stamper, strokes are passed over until its own is met. With strokes A, B, C and
    // a stamper on B, A is skipped, B continues from its kept state and C gets a new stamper.
    bool takeAll = !stamper_.has_value();
    const std::size_t strokeCount = std::size_t(request.strokesEnd - request.strokesBegin);
    for (uint64_t k = request.strokeFirst; k < request.strokeLast && k < strokeCount; ++k) {
        const PaintData::DataStroke* stroke = request.strokesBegin[k];
        if (!stroke)
            continue;
        if (!takeAll && stroke->uid != stamper_->strokeUid)
            continue;
        takeAll = true;
        if (!first)
            stamper_.reset();
        if (!stamper_)
            stamper_.emplace(*stroke, int32_t(k));
        else
            stamper_->rebind(*stroke); // the document copy may hold the stroke in a new object
        if (!stroke->points.empty()) {
            StrokeProducer<Item> producer(
                *stamper_, writer, *request.brush, *emitterData_, jitterDraw_, mode_ == Clone);
            producer.run();
        }
        first = false;
    }
    // end() reads the range of the page list, so the writer is closed before it is called.
    writer.close();
    return end();
}

template <typename Page> void EngineEmitterStroke::Evaluator<Page>::rewind(Request& request)
{
    const uint64_t i = request.target - std::min(request.target, base_);
    const auto range = this->pages().range();
    // With no stamper, no earlier stamp to return to, or a target before the held items, the
    // consumer starts again from this evaluator's first stamp.
    if (!stamper_ || i <= 1 || i < range.first) {
        request.target = base_;
        return;
    }
    // With a single copy the item just before the end is the previous one, so no search is needed.
    if (i == range.second && stamper_->copies.size() == 1) {
        request.target = base_ + i - 1;
        return;
    }
    uint64_t k = i;
    bool haveStroke = false;
    uint32_t s = 0;
    std::size_t g = 0;
    // There is no item at the end index to name the stroke, so the stroke and its number of copies
    // come from the stamper and the walk starts one item earlier.
    if (i == range.second) {
        k = i - 1;
        haveStroke = true;
        s = uint32_t(stamper_->strokeIndex);
        g = stamper_->copies.size();
    }
    // Walks back until each copy of the stroke has been met. With three copies and items 0 to 6 of
    // copies 0, 1, 2, 0, 1, 2, 0, a walk from the end reads 6, 5 and 4 and stops at 4.
    uint32_t seen = 0; // one bit per copy, at most 16
    for (;;) {
        const Item* item = heldItem(this->pages(), k);
        if (!item) {
            request.target = base_;
            return;
        }
        // The item at the target itself just names the stroke and is not counted as seen, since
        // the consumer needs the stamps before it.
        if (!haveStroke) {
            haveStroke = true;
            s = stampOriginStroke(item->origin);
            const std::size_t strokeCount = std::size_t(request.strokesEnd - request.strokesBegin);
            const PaintData::DataStroke* stroke = s < strokeCount ? request.strokesBegin[s] : nullptr;
            g = stroke ? std::size_t(strokeDuplicateCount(*stroke)) + 1 : 1;
        } else {
            if (stampOriginStroke(item->origin) != s) {
                // The walk has left the stroke, so it steps forward again to the stroke's first
                // item.
                ++k;
                break;
            }
            seen |= 1u << (stampOriginCopy(item->origin) & 15u);
            if (std::size_t(__builtin_popcount(seen)) >= g)
                break;
        }
        if (k == 0)
            break;
        --k;
    }
    request.target = base_ + std::min(i, k);
}

// The header declares these two as extern templates, so other units link to the code made here. A
// new item type needs a line in both places.
template class EngineEmitterStroke::Evaluator<EngineStampPage<EngineStampItem3D>>;
template class EngineEmitterStroke::Evaluator<EngineStampPage<EngineStampItemUV>>;

} // namespace Qvx::PaintEngine
