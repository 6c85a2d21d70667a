/*
 * Roots the mirror tree: document member changes arrive through the callback table and are fanned
 * out to the texture-set mirrors, which syncMaterials keeps in document order. The same list
 * serves mesh-cache releases, which also advance the generation so that a value read earlier no
 * longer matches.
 */
#include "paintengine/src/mirrors/EngineDocument.h"

#include "paintdata/src/DataDocument.h"
#include "paintengine/src/mirrors/EngineMaterial.h"

#include <atomic>

namespace Qvx::PaintEngine {

namespace {

// Each root takes the next high word; engines are built on several threads.
std::atomic<uint64_t> gGenerationCounter { 0 };

const EngineDocument::Members kMembers;

} // namespace

EngineDocument::Members::Members()
    : MembersBase(PaintData::DataDocument::staticDescriptor(), nullptr)
{
    // Materials needs both callbacks: the setter rebuilds the list of mirrors, while onChange
    // pushes the dirtiness.
    entry(Materials).setter = [](EngineDocument& d, EngineObjectContext& context) { d.syncMaterials(context); };
    entry(Materials).onChange = &EngineObjectBase::CommitPushDirty;
    entry(NormalMapSyscoord).onChange
        = [](EngineDocument& d, const MemberNotification& n) { d.normalMapSyscoordChanged(n); };
    entry(TangentSpaceMode).onChange
        = [](EngineDocument& d, const MemberNotification&) { d.tangentSpaceModeChanged(); };
}

const EngineDocument::Members& EngineDocument::Members::instance()
{
    return kMembers;
}

// fetch_add returns the value before the addition, hence the second addition: the first root gets
// 0x100000000, the next 0x200000000. Relaxed order suffices because only distinct numbers are
// needed, and no other data is published through the counter.
EngineDocument::EngineDocument(PaintData::DataDocument* copy)
    : EngineObjectBase(nullptr, copy)
    , generation_(gGenerationCounter.fetch_add(uint64_t(1) << 32, std::memory_order_relaxed) + (uint64_t(1) << 32))
{
}

EngineDocument::~EngineDocument()
{
    // Texture sets go while the pending list still exists: their nodes unlink themselves from it.
    materialMirrors_.clear();
    discardPendingNodes();
}

void EngineDocument::onUnhandledChange(const EngineChangeSet*) { }

void EngineDocument::pushChange(const MemberChange&) { }

const EngineObjectBase::Members* EngineDocument::members() const
{
    return &Members::instance();
}

const PaintData::DataDocument& EngineDocument::copy() const
{
    return *static_cast<const PaintData::DataDocument*>(snapshot());
}

void EngineDocument::releaseMeshCaches()
{
    for (const auto& material : materialMirrors_)
        material->releaseMeshCache();
    // Moves only the low word, so the first root reads 0x100000002 after two releases.
    ++generation_;
}

void EngineDocument::syncMaterials(EngineObjectContext& context)
{
    // Texture sets whose uid is still listed keep their mirrors, and with them their mesh caches,
    // even when reordered.
    syncChildList(materialMirrors_, copy().materials, this, context);
}

void EngineDocument::normalMapSyscoordChanged(const MemberNotification& notification)
{
    for (const auto& material : materialMirrors_)
        material->normalMapChanged(notification);
}

void EngineDocument::tangentSpaceModeChanged()
{
    for (const auto& material : materialMirrors_)
        material->textureSetChanged();
}

} // namespace Qvx::PaintEngine
