#pragma once

#include <cstdint>

namespace Qvx::PaintData {
class DataObjectBase;
class UidIndex;
} // namespace Qvx::PaintData

namespace Qvx {
class ResourceContext;
}

namespace Qvx::Tavrels {
class TavrelsPoolGL;
} // namespace Qvx::Tavrels

namespace Qvx::PaintEngine {

class EngineFactory;
class EngineObjectBase;
class EngineObjectRegistry;
// The back end's record of one batch of document changes; engine objects only pass it along.
struct EngineChangeSet;

// What a synchronisation step hands every engine object it creates, registers or updates. Built on the stack
// by the back end (or a test driver); it owns nothing. Engine thread, or the caller thread while idle.
struct EngineObjectContext
{
    EngineObjectRegistry* registry = nullptr;
    EngineFactory* factory = nullptr;
    Tavrels::TavrelsPoolGL* proceduralPool = nullptr;
    const void* projectNode = nullptr;
    // The context the document's resource URLs are resolved in (the project's); null: absolute URLs only.
    ResourceContext* resources = nullptr;
    // The change source of the step: the uid index when a document is set, else the batch being applied.
    const PaintData::UidIndex* uidIndex = nullptr;
    const EngineChangeSet* changeSet = nullptr;

    // Makes the engine object of a new child: through the factory, keyed with `instanceKey` (the uid of the
    // instancing object; 0 outside instanced subtrees) before it is entered in the registry, so the registry
    // sees its final key. The caller owns the result; null only when the factory row made nothing.
    EngineObjectBase* create(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot, uint64_t instanceKey);
};

// The name some callers use for the same record.
using EngineInitialize = EngineObjectContext;

} // namespace Qvx::PaintEngine
