#pragma once

// The layer stack of a material stack or of a layer group: the stack template over the document's layer stack,
// whose every item works per material channel. Its branch of channel c is where a texture set's result for c
// is read. Engine thread only.

#include "paintdata/src/DataLayers.h"
#include "paintengine/src/mirrors/EngineStackBase.h"

#include <cstdint>

namespace Qvx::PaintEngine {

// Layers are compositing objects; the layer kinds' own base takes this place once they exist.
class EngineStackLayers : public EngineStackBase<PaintData::DataStackLayers, EngineCompositingBase>
{
public:
    enum MemberIndices : uint32_t
    {
        Items = 0,
    };
    class Members;

    EngineStackLayers(EngineObjectBase* owner, PaintData::DataObjectBase* copy);

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    const EngineObjectBase::Members* members() const override;
    // Every item works per material channel.
    int32_t channelMode(const EngineCompositingBase* child) const override;
};

class EngineStackLayers::Members : public EngineObjectBase::MembersBase<EngineStackLayers, 1>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
