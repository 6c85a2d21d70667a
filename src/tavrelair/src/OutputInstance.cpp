/*
 * Keeps one output's state between host and renderer: a dirty flag, a queue of render tokens and
 * an optional format override. Tokens are queued at the back and results looked for from the
 * front. An override also lists this output among the dependents of each output it borrows from,
 * which is the list flagAsDirty follows.
 */
#include "tavrelair/src/OutputInstance.h"

#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/OutputDesc.h"
#include "tavrelair/src/ValueTraits.h"

#include <algorithm>

namespace TavrelAir {
namespace {

bool namesAnotherOutput(std::uint32_t uid)
{
    return uid != 0 && uid != 0xFFFFFFFF;
}

} // namespace

OutputInstance::OutputInstance(const OutputDesc* description, GraphInstance* graphInstance, bool isDynamic)
    : desc(description)
    , parentGraph(graphInstance)
    , dynamicOutput(isDynamic)
{
}

OutputInstance::~OutputInstance() = default;

void OutputInstance::flagAsDirty()
{
    dirty = true;
    // Sets the flag directly rather than calling flagAsDirty, so two outputs that borrow from each
    // other cannot recurse without end.
    for (OutputInstance* dependent : dependents)
        dependent->dirty = true;
}

bool OutputInstance::takeDirty()
{
    const bool was = dirty;
    dirty = false;
    return was;
}

void OutputInstance::queueRenderToken(Details::RenderToken::SPtr token)
{
    renderTokens.push_back(std::move(token));
}

RenderResultBase* OutputInstance::grabResult()
{
    while (!renderTokens.empty() && renderTokens.front()->releaseFromQueue())
        renderTokens.pop_front();
    for (const auto& token : renderTokens) {
        if (RenderResultBase* result = token->takeResult())
            return result;
    }
    return nullptr;
}

void OutputInstance::discardEngineResults(std::int32_t engineUid)
{
    renderTokens.erase(std::remove_if(renderTokens.begin(), renderTokens.end(),
                           [engineUid](const auto& token) { return token->evictEngine(engineUid); }),
        renderTokens.end());
}

void OutputInstance::applyFormatOverride(const OutputFormat& override)
{
    if (desc->type != Image)
        return;
    // Old registrations must go while formatOverride still names their sources. Components may
    // share a source, so a later search can find nothing.
    if (formatOverrideSet) {
        for (const auto& component : formatOverride.components) {
            if (!namesAnotherOutput(component.sourceOutputUid))
                continue;
            if (OutputInstance* source = parentGraph->findOutput(component.sourceOutputUid)) {
                auto it = std::find(source->dependents.begin(), source->dependents.end(), this);
                if (it != source->dependents.end())
                    source->dependents.erase(it);
            }
        }
    }
    formatOverride = override;
    for (auto& component : formatOverride.components) {
        if (!namesAnotherOutput(component.sourceOutputUid))
            continue;
        if (OutputInstance* source = parentGraph->findOutput(component.sourceOutputUid)) {
            // An entry added by an earlier component of this override can only be the last one, so
            // checking the back prevents duplicates.
            if (source->dependents.empty() || source->dependents.back() != this)
                source->dependents.push_back(this);
        } else {
            // With uid 0 the component counts as taken from no output.
            component.sourceOutputUid = 0;
        }
    }
    formatOverrideSet = true;
    dirty = true;
}

} // namespace TavrelAir
