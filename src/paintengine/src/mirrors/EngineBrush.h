#pragma once

// The mirror of a brush action's brush: any setting change is a full change of every channel (the action
// emits and draws its stamps again); the stamps emitter object has a mirror of its own, owned here and
// replaced when the document points at another emitter. Nothing is cached: readers take the engine's copy.
// Engine thread only.

#include "paintdata/src/DataBrushes.h"
#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/mirrors/EngineChildSync.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineBrush : public EngineObjectBase
{
public:
    enum MemberIndices : uint32_t
    {
        Flow = 0,
        FlowJitter = 1,
        Alignment = 2,
        Filtering = 3,
        CullingEnabled = 4,
        CullingAngle = 5,
        BrushSize = 6,
        BrushSizeSpace = 7,
        BrushSizeJitter = 8,
        StampsEmitter = 9,
    };
    class Members;

    EngineBrush(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The emitter mirror goes first.
    ~EngineBrush() override;

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    const EngineObjectBase::Members* members() const override;

    // Keeps the emitter mirror of the same object, else unregisters and deletes it and mirrors the new one.
    void syncStampsEmitter(EngineObjectContext& context);

    const PaintData::DataBrush& copy() const;
    EngineObjectBase* emitter() const { return emitter_.get(); }

private:
    EngineChildSlot<EngineObjectBase> emitter_;
};

class EngineBrush::Members : public EngineObjectBase::MembersBase<EngineBrush, 10>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
