/*
 * Holds the state of one frame and creates texture-set contexts as renderers ask for them. The
 * presence of a context marks a texture set as rendering, which both spares its mesh cache in
 * fitMeshBudget and, from the second context on, stops the merging of bounds. Request the contexts
 * of the sets to be rendered before fitting the budget, or their caches count as releasable.
 */
#include "paintengine/src/mirrors/EngineFrameContext.h"

#include "paintengine/src/core/EngineDeferredDeletionQueue.h"
#include "paintengine/src/mirrors/EngineDocument.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMeshCacheBase.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"

#include <algorithm>
#include <vector>

namespace Qvx::PaintEngine {

EngineFrameContext::EngineFrameContext(
    const RequestHead& request, const BackEndReferences& backEnd, EngineDocument* document, uint64_t frame)
    : frameNumber(frame)
    , requestHead_(request)
    , sceneMaterials_(materialInfos(request.scene))
    , backEnd_(backEnd)
    , document_(document)
{
}

EngineFrameContext::~EngineFrameContext()
{
    // Key order, as the map iterates.
    for (auto& entry : textureSetContexts_)
        entry.second.reset();
    textureSetContexts_.clear();
}

EngineTextureSetContext& EngineFrameContext::textureSetContext(EngineMaterial& textureSet)
{
    const uint64_t key = textureSet.treeKey();
    auto it = textureSetContexts_.find(key);
    if (it == textureSetContexts_.end()) {
        auto context = std::make_unique<EngineTextureSetContext>(*this, textureSet);
        it = textureSetContexts_.emplace(key, std::move(context)).first;
    }
    // The reference stays valid while further contexts are added, since the map owns each one
    // through a pointer.
    return *it->second;
}

const EngineTextureSetContext* EngineFrameContext::findTextureSetContext(uint64_t key) const
{
    const auto it = textureSetContexts_.find(key);
    return it == textureSetContexts_.end() ? nullptr : it->second.get();
}

void EngineFrameContext::fitMeshBudget(uint64_t extraBytes)
{
    if (!document_ || !backEnd_.budgets)
        return;
    uint64_t total = extraBytes;
    for (const auto& material : document_->materialMirrors()) {
        if (const EngineMeshCacheBase* cache = material->meshCache())
            total += cache->byteSize();
    }
    const uint64_t budget = (*backEnd_.budgets)[kMeshBudget];
    // A total no larger than extraBytes means the existing caches hold no bytes, so releasing them
    // could not help.
    if (total <= budget || total <= extraBytes)
        return;

    std::vector<EngineMaterial*> candidates;
    for (const auto& material : document_->materialMirrors()) {
        if (material->meshCache() && !textureSetContexts_.count(material->treeKey()))
            candidates.push_back(material.get());
    }
    // Largest first, so that the smallest can be popped cheaply from the back.
    std::sort(candidates.begin(), candidates.end(), [](const EngineMaterial* a, const EngineMaterial* b) {
        return a->meshCache()->byteSize() > b->meshCache()->byteSize();
    });
    // With budget 100, 30 extra bytes and releasable caches of 50, 40 and 20, the total falls from
    // 140 to 120 to 80 and the 50 stays. If the candidates run out first, the total remains over
    // budget.
    while (!candidates.empty() && total > budget) {
        EngineMaterial* smallest = candidates.back();
        candidates.pop_back();
        // The size has to be read before the release takes the cache away.
        total -= smallest->meshCache()->byteSize();
        smallest->releaseMeshCache();
    }
    // The memory is given back before the cache about to be built takes its own.
    if (backEnd_.deferredDeletions)
        backEnd_.deferredDeletions->flush();
}

void EngineFrameContext::mergeBounds(const std::array<float, 6>& box)
{
    if (!tracksBounds())
        return;
    // The empty box starts with its minimum at the largest float and its maximum at the negative
    // of it, so the first box merged replaces both: x from 2 to 5 gives exactly 2 and 5.
    for (int i = 0; i < 3; ++i) {
        bounds[i] = std::min(bounds[i], box[i]);
        bounds[i + 3] = std::max(bounds[i + 3], box[i + 3]);
    }
}

} // namespace Qvx::PaintEngine
