/*
 * Chooses and makes the engine object that mirrors a document snapshot. Registration stores a
 * creation callable in map_ under a key made from the document class name. Both lookups walk the
 * descriptor chain from the snapshot's own class towards its base and stop at the first class with
 * an entry, so a class without one is mirrored as its nearest registered ancestor. The map
 * therefore has to be filled, by registerEngineTypes, before objects are made.
 */
#include "paintengine/src/EngineFactory.h"

#include "data/src/DataObjectBase.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/EngineActionCloneSmudge.h"
#include "paintengine/src/EngineActionFill.h"
#include "paintengine/src/EngineActionFilterColorSelection.h"
#include "paintengine/src/EngineActionFilterCompareOp.h"
#include "paintengine/src/EngineActionFilterLevels.h"
#include "paintengine/src/EngineActionFilterProcedural.h"
#include "paintengine/src/EngineBitmap.h"
#include "paintengine/src/EngineDecalMirrorTypes.h"
#include "paintengine/src/EngineMirrorTypes.h"
#include "paintengine/src/EngineObjectHollow.h"
#include "paintengine/src/EngineProcedural.h"
#include "paintengine/src/EngineProceduralInputsSource.h"
#include "paintengine/src/EngineReference.h"
#include "paintengine/src/EngineSourceBitmap.h"
#include "paintengine/src/EngineSourceProcedural.h"
#include "paintengine/src/EngineStrokeMirrorTypes.h"
#include "paintengine/src/EngineStructureMirrorTypes.h"

namespace Qvx::PaintEngine {

void EngineFactory::registerCallable(const char* className, Create create)
{
    // emplace keeps an entry that is already there, so a second registration under the same key
    // changes nothing and the first one wins.
    map_.emplace(classKey(className), std::move(create));
}

// Makes the same walk as instantiate without making an object. Answers null for a null descriptor,
// or when no class of the chain is registered.
const PaintData::ClassDescriptor* EngineFactory::resolve(const PaintData::ClassDescriptor* descriptor) const
{
    for (const PaintData::ClassDescriptor* d = descriptor; d; d = d->base) {
        if (map_.count(classKey(d->name))) {
            return d;
        }
    }
    return nullptr;
}

EngineObjectBase* EngineFactory::instantiate(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot) const
{
    // The snapshot must not be null. Going from derived to base is what lets a specific row win
    // over the DataObjectBase row, which would match any chain.
    for (const PaintData::ClassDescriptor* d = snapshot->descriptor(); d; d = d->base) {
        const auto it = map_.find(classKey(d->name));
        if (it != map_.end()) {
            return it->second(parent, snapshot);
        }
    }
    // Every chain ends at DataObjectBase, whose row the back end always registers; without it nothing can
    // be made, and the factory never answers null.
    throw boost::bad_function_call();
}

void registerEngineTypes(EngineFactory& factory)
{
    // The fallback row: a snapshot whose chain has no closer entry becomes an EngineObjectHollow.
    // The order of the rows does not matter to the lookup, which follows the class chain.
    factory.registerType<PaintData::DataObjectBase, EngineObjectHollow>();
    factory.registerType<PaintData::DataReference, EngineReference>();
    registerMirrorTypes(factory);
    registerStrokeMirrorTypes(factory);
    registerCopyActionTypes(factory);
    factory.registerType<PaintData::DataActionFill, EngineActionFill>();
    factory.registerType<PaintData::DataActionFilterLevels, EngineActionFilterLevels>();
    factory.registerType<PaintData::DataActionFilterCompareOp, EngineActionFilterCompareOp>();
    factory.registerType<PaintData::DataActionFilterColorSelection, EngineActionFilterColorSelection>();
    factory.registerType<PaintData::DataBitmap, EngineBitmap>();
    factory.registerType<PaintData::DataSourceBitmap, EngineSourceBitmap>();
    registerDecalMirrorTypes(factory);
    registerStructureMirrorTypes(factory);
    factory.registerType<PaintData::DataProcedural, EngineProcedural>();
    factory.registerType<PaintData::DataProceduralInputsSource, EngineProceduralInputsSource>();
    factory.registerType<PaintData::DataSourceProcedural, EngineSourceProcedural>();
    factory.registerType<PaintData::DataActionFilterProcedural, EngineActionFilterProcedural>();
}

} // namespace Qvx::PaintEngine
