#pragma once

// A decal click: in the 3-D view a ray through the clicked point of the view, in the UV view every triangle
// whose UV triangle holds the point, each with its symmetry duplicates.

#include "paintengine/src/actions/EngineDecalHitBase.h"

namespace Qvx::PaintData {
class DataDecalHitPunctual;
}

namespace Qvx::PaintEngine {

class EngineDecalHitPunctual : public EngineDecalHitBase
{
public:
    EngineDecalHitPunctual(EngineObjectBase* owner, PaintData::DataObjectBase* copy);

    void emitHit(EngineDecalConsumerBase& consumer) override;

    const PaintData::DataDecalHitPunctual& punctual() const;
};

} // namespace Qvx::PaintEngine
