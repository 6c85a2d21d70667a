/*
 * Turns picked triangles into draws of whole mesh elements: consume looks up a triangle's element,
 * streams that element's full triangle list and records where it lies, and startColourRun must be
 * called between colours to let elements be drawn again.
 */
#include "paintengine/src/actions/EngineDecalEmitterElement.h"

#include "paintengine/src/mirrors/EngineMeshElementsBase.h"

namespace Qvx::PaintEngine {

EngineDecalEmitterElement::EngineDecalEmitterElement(
    EngineTextureSetContext* context, EngineDecalRenderer& renderer, EngineMeshElementsBase& elements)
    : EngineDecalConsumerBase(context)
    , renderer_(&renderer)
    , elements_(&elements)
{
}

void EngineDecalEmitterElement::startColourRun()
{
    // The ranges stay, so the next colour can reuse indices already streamed.
    for (Record& r : records_)
        r.drawn = false;
}

void EngineDecalEmitterElement::consume(const uint32_t* triangles, uint32_t count)
{
    if (!sized_) {
        records_.assign(elements_->elementCount(), Record {});
        sized_ = true;
    }
    const std::vector<int32_t>& elementOf = elements_->elementOfTriangle();
    const std::vector<EngineMeshElementsBase::Element>& elements = elements_->elements();
    const std::vector<uint32_t>& elementTriangles = elements_->elementTriangles();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t t = triangles[i];
        if (t >= elementOf.size() || elementOf[t] < 0 || std::size_t(elementOf[t]) >= records_.size())
            continue;
        const uint32_t e = uint32_t(elementOf[t]);
        Record& record = records_[e];
        if (record.drawn)
            continue;
        // Streams again when there is no range or the renderer refuses it. An element with first
        // 12 and end 18 appends six entries.
        if (!record.range || !renderer_->reuseRange(*record.range)) {
            const EngineMeshElementsBase::Element& element = elements[e];
            record.range
                = renderer_->appendTriangles(elementTriangles.data() + element.first, element.end - element.first);
        }
        record.drawn = true;
    }
}

} // namespace Qvx::PaintEngine
