/*
 * Picks the pixel format of a stamps node and runs the emitter over the action's strokes. The 3D
 * and UV entry points share one template, which walks the stroke list in runs, pairs each run with
 * one of the emitter's evaluators, and lets the consumer work on it between beginEvaluator and
 * endEvaluator. Evaluators are kept in the emitter, so a later call can pick up existing ones and
 * resume at the position it is given. The flatten cache is held through an evaluation and let go
 * at its end.
 */
#include "paintengine/src/tiles/EngineDagNodeStamps.h"

#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineEmitterBase.h"
#include "paintengine/src/strokes/EngineStampRuns.h"
#include "paintengine/src/strokes/EngineStampsConsumerRoi3D.h"
#include "paintengine/src/strokes/EngineStampsConsumerRoiUV.h"

#include <stdexcept>
#include <vector>

namespace Qvx::PaintEngine {

EngineDagNodeStamps::EngineDagNodeStamps(EngineCompositingBase* owner, EngineActionBrushBase* action, const Init& init)
    : EngineDagNodeBase(owner, init.channel)
    , action_(action)
    , colourSource_(init.colourSource)
    , secondSource_(init.secondSource)
{
}

EngineDagNodeStamps::~EngineDagNodeStamps()
{
    colourSource_.reset(nullptr);
    secondSource_.reset(nullptr);
}

OglUtils::OglFormatInfo EngineDagNodeStamps::stampsOutputFormat(
    OglUtils::OglFormatInfo format, bool hasColourSource, bool wantsFloatStamps, bool useR16)
{
    // Without a colour source the proposed format is ignored. For example, RGBA bytes with neither
    // R16 nor float stamps wanted become one half-float channel.
    if (!hasColourSource) {
        if (useR16)
            return { GL_UNSIGNED_SHORT, 1, 0 };
        return { GLenum(wantsFloatStamps ? GL_FLOAT : GL_HALF_FLOAT), 1, 0 };
    }
    // The component count is kept and only the type widens: four sRGB bytes become four plain
    // floats, while half floats stay as they are unless float stamps are wanted.
    switch (format.type) {
    case GL_UNSIGNED_BYTE:
        // OpenGL has sRGB storage for 8-bit formats only, so the flag has to go together with the
        // byte type.
        format.flags = uint8_t(format.flags & ~OglUtils::OglFormatInfo::Srgb);
        format.type = GL_FLOAT;
        break;
    case GL_UNSIGNED_SHORT:
        format.type = GL_FLOAT;
        break;
    case GL_HALF_FLOAT:
        if (wantsFloatStamps)
            format.type = GL_FLOAT;
        break;
    default:
        break;
    }
    return format;
}

void EngineDagNodeStamps::adjustOutputFormat(OglUtils::OglFormatInfo& format)
{
    format = stampsOutputFormat(format, colourSource() != nullptr, action_ && action_->wantsFloatStamps(),
        engineConfiguration().useR16Format != 0);
}

EngineDagNodeStamps::SourcesKey EngineDagNodeStamps::sourcesKey() const
{
    return { channel(), colourSource(), secondSource() };
}

template <typename Consumer, bool UV>
uint64_t EngineDagNodeStamps::evaluateStamps(Consumer& consumer, uint64_t position, EngineStampsRenderContext& context)
{
    using Page = std::conditional_t<UV, EngineStampPageUV, EngineStampPage3D>;
    using Evaluator = EngineEmitterEvalTypedBase<Page>;
    // Leaves before the cache is touched, so a missing emitter or brush changes neither the
    // position nor the node's cache reference.
    EngineEmitterBase* emitter = action_->emitter();
    const PaintData::DataBrush* brushData = action_->brushData();
    if (!emitter || !brushData)
        return position;

    // The first stamps node of the action to evaluate makes the cache the others reuse.
    if (!flattenCache_) {
        auto cache = std::make_shared<FlattenCache>();
        action_->shareFlattenCache(cache);
        // Sharing may already have set this node's own reference, so it is filled in here only if
        // it is still empty.
        if (!flattenCache_)
            flattenCache_ = cache;
    }
    // This local reference keeps the cache alive for the whole loop, even if the node's member is
    // replaced or reset meanwhile.
    const std::shared_ptr<FlattenCache> holder = flattenCache_;

    const PaintData::DataActionBrushBase& doc = action_->actionData();
    const bool grouping = action_->isProjection() || context.stencilRenderer != nullptr;
    const EngineEmitterBase::Evaluators& evaluators = emitter->evaluators();
    std::size_t e = 0;
    // Skips evaluators that lie wholly before the position. If the first two of three do, e
    // becomes 2 and f the third one's first stroke. Without grouping e stays 0.
    if (grouping)
        while (e < evaluators.size() && evaluators[e]->isBefore(position))
            ++e;
    context.position = position;

    const std::vector<const PaintData::DataStroke*>& strokes = action_->strokeList();
    const uint64_t count = strokes.size();
    uint64_t f = e < evaluators.size() ? evaluators[e]->strokeFirst() : 0;

    uint32_t kinds = 0;
    // All strokes are scanned, not just those from f on, because one brush context serves every
    // run. The scan stops once both kinds have been seen.
    for (const PaintData::DataStroke* stroke : strokes) {
        kinds |= stroke->viewType == PaintData::DataViewType_2D ? EngineBrushContext::StrokesIn2D
                                                                : EngineBrushContext::StrokesIn3D;
        if (kinds == (EngineBrushContext::StrokesIn2D | EngineBrushContext::StrokesIn3D))
            break;
    }
    EngineBrushContext brush(*brushData, kinds, action_->paintContext());

    while (f < count) {
        // The list is the emitter's own, so appending below is what makes evaluators[e] valid for
        // this run.
        if (e == evaluators.size()) {
            std::unique_ptr<Evaluator> created;
            if constexpr (UV)
                created = emitter->createEvaluatorUV(action_->stampPagePools(), action_->evaluatorMode());
            else
                created = emitter->createEvaluator3D(action_->stampPagePools(), action_->evaluatorMode());
            if (!created)
                throw std::invalid_argument("Null pointer in 'insert()'");
            emitter->appendEvaluator(std::move(created));
        }
        // The cast is unchecked: evaluators left from earlier calls must have been made for the
        // same page type.
        auto* evaluator = static_cast<Evaluator*>(evaluators[e].get());
        const uint64_t u = strokeRunEnd(strokes.data(), count, f, grouping, evaluator);
        // Only grouped runs share projection and duplication, so only there can the first stroke
        // stand for the whole run.
        if (grouping)
            setRunInstances(context, doc.projMatrix, doc.projDuplicates, *strokes[f]);
        evaluator->prepare(brush);
        EngineStampRequest<Page> request;
        request.consumer = &consumer;
        request.target = context.position;
        // The stroke pointers span the full list, while strokeFirst and strokeLast bound the run,
        // end excluded. Five strokes with run ends at 2 and 5 give the requests 0 to 2 and 2 to 5.
        request.strokesBegin = strokes.data();
        request.strokesEnd = strokes.data() + count;
        request.strokeFirst = f;
        request.strokeLast = u;
        request.brush = &brush;
        consumer.beginEvaluator(*holder, evaluator, request);
        // The position reached by this run becomes the target of the next run's request.
        context.position = evaluator->evaluate(request);
        consumer.endEvaluator();
        f = u;
        ++e;
    }
    // The result comes from the emitter rather than from context.position, and is 0 when the
    // emitter has no evaluator result.
    position = emitter->lastEvaluatorResult().value_or(0);
    // The branch lets go: the cache dies with the last branch holding it.
    flattenCache_.reset();
    return position;
}

uint64_t EngineDagNodeStamps::evaluateStamps3D(
    EngineStampsConsumerRoi3D& consumer, uint64_t position, EngineStampsRenderContext& context)
{
    // The flag must match the consumer's stamp space, since it selects both the page type and the
    // evaluator factory.
    return evaluateStamps<EngineStampsConsumerRoi3D, false>(consumer, position, context);
}

uint64_t EngineDagNodeStamps::evaluateStampsUV(
    EngineStampsConsumerRoiUV& consumer, uint64_t position, EngineStampsRenderContext& context)
{
    return evaluateStamps<EngineStampsConsumerRoiUV, true>(consumer, position, context);
}

} // namespace Qvx::PaintEngine
