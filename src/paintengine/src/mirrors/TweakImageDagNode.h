#pragma once

// The image binding whose image is one of the filter node's render-graph inputs, for example what lies below
// a procedural filter. Engine thread only.

#include "paintengine/src/mirrors/TweakImageBase.h"

namespace Qvx::PaintEngine {
class EngineDagNodeBase;
}

namespace Qvx::PaintEngine::EngineProceduralBindingTypes {

class TweakImageDagNode : public TweakImageBase
{
public:
    TweakImageDagNode(const TweakImageDescription& description, uint32_t input);

    void addToKey(uint32_t* words) const override;
    // Colour channels supply linear colour, normal channels right-handed normals, the rest raw values.
    int32_t traits() const override;
    // Reads input `input` of the filter node; when it has a surface, converts it into the image.
    void updateFromNode(const TweakImageJob& job, EngineDagNodeBase& filterNode);

    uint32_t input;
};

} // namespace Qvx::PaintEngine::EngineProceduralBindingTypes
