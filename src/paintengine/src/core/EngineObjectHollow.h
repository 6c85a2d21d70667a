#pragma once

#include "paintengine/src/core/EngineObjectBase.h"

namespace Qvx::PaintEngine {

// The mirror of a document object the engine has no class for: it only passes a full change up when its
// object changes.
class EngineObjectHollow : public EngineObjectBase
{
public:
    EngineObjectHollow(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot);
    void onUnhandledChange(const EngineChangeSet* changeSet) override;
};

} // namespace Qvx::PaintEngine
