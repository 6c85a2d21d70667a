/*
 * Feeds a graph's image input from one input surface of the filter node, and leaves both key words
 * untouched.
 */
#include "paintengine/src/mirrors/TweakImageDagNode.h"

#include "paintengine/src/mirrors/EngineBitmapSettings.h"
#include "paintengine/src/tiles/EngineDagNodeReader.h"

namespace Qvx::PaintEngine::EngineProceduralBindingTypes {

TweakImageDagNode::TweakImageDagNode(const TweakImageDescription& description, uint32_t input)
    : TweakImageBase(description)
    , input(input)
{
}

void TweakImageDagNode::addToKey(uint32_t*) const { }

int32_t TweakImageDagNode::traits() const
{
    switch (channelKind(uint32_t(channelType))) {
    case 2:
        return 1;
    case 4:
        return 5;
    default:
        return 3;
    }
}

void TweakImageDagNode::updateFromNode(const TweakImageJob& job, EngineDagNodeBase& filterNode)
{
    auto reader = std::make_unique<EngineDagNodeReader>(filterNode, input);
    // Without a surface the image from the last update stays.
    if (!reader->surface)
        return;
    // Copied out before the call: arguments are evaluated in no fixed order, so the reader could
    // already be moved from when its surface is read.
    const EngineTiledSurface* supplied = reader->surface;
    convertSupplied(job, supplied, std::move(reader));
}

} // namespace Qvx::PaintEngine::EngineProceduralBindingTypes
