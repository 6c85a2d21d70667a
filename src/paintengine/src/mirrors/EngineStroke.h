#pragma once

// The mirror of one recorded stroke of a brush action. It keeps nothing of its own (the emitter reads the
// engine's copy); its one decision is how a change is reported to the action: points or pressure that only
// grew at their end push keep 2 (the action may keep the stamps it drew), anything else keep 0. Every record
// names every channel. Engine thread only; the member table is built before the program starts.

#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/core/EngineObjectBase.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineStroke : public EngineObjectBase
{
public:
    enum MemberIndices : uint32_t
    {
        RandomSeed = 0,
        ViewType = 1,
        ViewMatrix = 2,
        ProjectionMatrix = 3,
        Points = 4,
        Pressure = 5,
        Tilt = 6,
        DuplicateCount = 7,
        DuplicateMatrix = 8,
        LazyDistance = 9,
        CloneTranslation = 10,
    };
    class Members;

    EngineStroke(EngineObjectBase* owner, PaintData::DataObjectBase* copy);

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    const EngineObjectBase::Members* members() const override;

    const PaintData::DataStroke& copy() const;

    // 2 when `grown` holds every key of `old` unchanged and more after them (from an empty `old`: 2 for points,
    // 0 for a curve), else 0. Floats compare ordered: a NaN never equals.
    static int32_t pointsAppendKeep(const PaintData::DataArray<PaintData::DataStrokeKey>& old,
        const PaintData::DataArray<PaintData::DataStrokeKey>& grown);
    static int32_t curveAppendKeep(const PaintData::DataArray<PaintData::DataTimelineKey>& old,
        const PaintData::DataArray<PaintData::DataTimelineKey>& grown);
};

class EngineStroke::Members : public EngineObjectBase::MembersBase<EngineStroke, 11>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
