/*
 * Creates an engine object and registers it in one step, handing ownership to the caller only
 * after registration has returned.
 */
#include "paintengine/src/core/EngineObjectContext.h"

#include "paintengine/src/core/EngineFactory.h"
#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/core/EngineObjectRegistry.h"

#include <memory>

namespace Qvx::PaintEngine {

EngineObjectBase* EngineObjectContext::create(
    EngineObjectBase* parent, PaintData::DataObjectBase* snapshot, uint64_t instanceKey)
{
    std::unique_ptr<EngineObjectBase> object(factory->instantiate(parent, snapshot));
    if (!object) {
        return nullptr; // a factory row that made nothing: the caller reports it
    }
    // A key of 0 leaves the object with whatever key its construction gave it.
    if (instanceKey != 0) {
        object->setKey(instanceKey);
    }
    registry->insert(object.get(), *this);
    return object.release();
}

} // namespace Qvx::PaintEngine
