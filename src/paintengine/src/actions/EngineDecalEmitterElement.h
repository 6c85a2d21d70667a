#pragma once

// A decal consumer that widens every picked triangle to its whole mesh element (position- or UV-connected,
// by the table it is given) and draws each element at most once per colour run, however many of its
// triangles are picked; an element drawn earlier in the same tile draw is drawn again from its streamed
// indices while the renderer still holds them. One lives on the stack for one tile draw of a geometry fill.

#include "oglutils/src/OglStreamBuffer.h"
#include "paintengine/src/tiles/EngineDecalRenderer.h"

#include <boost/container/small_vector.hpp>
#include <boost/optional.hpp>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineMeshElementsBase;

class EngineDecalEmitterElement : public EngineDecalConsumerBase
{
public:
    struct Record
    {
        bool drawn = false;
        boost::optional<OglUtils::OglStreamRange> range; // where the element's triangles were last streamed
    };

    // `elements` belongs to the mesh cache the renderer draws with and is computed on first use.
    EngineDecalEmitterElement(
        EngineTextureSetContext* context, EngineDecalRenderer& renderer, EngineMeshElementsBase& elements);

    void consume(const uint32_t* triangles, uint32_t count) override;
    // A new colour starts: every element may be drawn once more.
    void startColourRun();

    const boost::container::small_vector<Record, 32>& records() const { return records_; }

private:
    EngineDecalRenderer* renderer_;
    EngineMeshElementsBase* elements_;
    boost::container::small_vector<Record, 32> records_;
    bool sized_ = false;
};

} // namespace Qvx::PaintEngine
