/*
 * Maps document classes to callables that build their engine counterparts, keyed by a hash of the
 * class name. A lookup starts at the snapshot's own descriptor and climbs the base chain until a
 * key matches, so the most derived registered class wins. registerEngineTypes fills the table and
 * must run before instantiate is used; the DataObjectBase row it adds catches classes that have no
 * closer entry.
 */
#include "paintengine/src/core/EngineFactory.h"

#include "data/src/DataObjectBase.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/actions/EngineActionCloneSmudge.h"
#include "paintengine/src/actions/EngineActionFill.h"
#include "paintengine/src/actions/EngineDecalMirrorTypes.h"
#include "paintengine/src/actions/EngineStrokeMirrorTypes.h"
#include "paintengine/src/actions/EngineStructureMirrorTypes.h"
#include "paintengine/src/core/EngineObjectHollow.h"
#include "paintengine/src/mirrors/EngineActionFilterColorSelection.h"
#include "paintengine/src/mirrors/EngineActionFilterCompareOp.h"
#include "paintengine/src/mirrors/EngineActionFilterLevels.h"
#include "paintengine/src/mirrors/EngineActionFilterProcedural.h"
#include "paintengine/src/mirrors/EngineBitmap.h"
#include "paintengine/src/mirrors/EngineMirrorTypes.h"
#include "paintengine/src/mirrors/EngineProcedural.h"
#include "paintengine/src/mirrors/EngineProceduralInputsSource.h"
#include "paintengine/src/mirrors/EngineReference.h"
#include "paintengine/src/mirrors/EngineSourceBitmap.h"
#include "paintengine/src/mirrors/EngineSourceProcedural.h"

namespace Qvx::PaintEngine {

// emplace leaves an existing entry alone, so a later registration under the same name has no
// effect.
void EngineFactory::registerCallable(const char* className, Create create)
{
    map_.emplace(classKey(className), std::move(create));
}

// Makes the same climb as instantiate but builds nothing. A null descriptor, or a chain without a
// registered class, gives null.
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
    // The snapshot must not be null. For a class without a row whose direct base has one, the
    // first find misses, d moves to the base and that base's callable builds the object.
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

// The order of the rows does not decide which class is chosen, because lookups climb from the
// derived class; it matters only when two rows name the same document class, where the first one
// stays.
void registerEngineTypes(EngineFactory& factory)
{
    // The fallback row: without it, instantiate throws for a snapshot whose chain has no other
    // registered class.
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
