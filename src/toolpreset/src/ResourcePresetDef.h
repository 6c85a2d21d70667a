#pragma once

// The tool preset kind: what a data preset needs to read, write, version, fingerprint and check the data of a
// tool preset (a DataToolPreset holding one saved tool), and everything that passes between a tool and that
// data: which tools a preset type takes, the cleaning of a copy before it is stored, the capture of a tool
// and the restore of a material or brush preset onto a tool as one undo step.
//
// Stateless: any thread may call the kind's operations on data of its own (the crawler validates presets on
// its worker); the capture and the restore run on the GUI thread, where documents and undo stacks live.

#include "data/src/IDataSerializer.h"
#include "data/src/Object.h"
#include "datapreset/src/DataPreset.h"

#include <QString>
#include <cstdint>

namespace Qvx {

class DataContext;
class DataModifier;

namespace PaintData {
class DataToolPreset;
}

// What a tool preset keeps of its tool when restored: its material, its brush, or the whole tool (applied by
// replacing the tool). Stored in the data's "type".
enum DataToolPresetType : uint32_t
{
    MaterialPreset = 1,
    BrushPreset = 2,
    ToolPreset = 4,
};

struct ResourcePresetDef
{
    static QString memberName() { return QStringLiteral("preset"); }
    static QString fileType() { return QStringLiteral("tlpr"); }
    // The tools-library serializer, data version 22.
    static const IDataSerializer& serializer();
    // The structural digest of the data; the typed access's errors pass through.
    static uint64_t hash(const Object& root);
    // The tool may be stored in the data: a tool with a material for a material preset, a brush tool for a
    // brush or whole-tool preset. Data errors are logged on "Preset Tool" and answer false.
    static bool isValidData(const Object& tool, const Object& root);
    // Clears the strokes of a freshly copied brush tool and rewinds a physics emitter's "time", straight on the
    // copy (no undo). Data errors are logged on "Preset Tool"; what was done stays.
    static void prepareData(Object& tool);
    // "resource_keywords" of the data, for types 1, 2 and 4 only (one call, an empty list included).
    static void collectMetaData(const Object& root, const DataPresetInterface::MetaDataCallback& report);

    static bool isCompatible(const Object& tool, const Object& root) { return isValidData(tool, root); }
    static void prepareContent(Object& tool) { prepareData(tool); }

    // The DataToolPreset behind the handle: "Null object access is invalid." on a null handle, "Bad typed
    // access : invalid type" for another class.
    static PaintData::DataToolPreset& toolPresetData(const Object& root);

    // New preset data in `context` holding a cleaned copy of `tool` (new uids), or a null object when the tool
    // cannot be stored with `type`. The document's tool is left as it was.
    static Object createToolPresetData(const Object& tool, DataToolPresetType type, DataContext* context);
    static void setToolPresetType(Object* data, DataToolPresetType type);
    // Restores a material or brush preset onto `tool` inside one "Restore material" or "Restore brush" macro of
    // `modifier` (an empty macro leaves no undo entry) and answers true, whether or not anything applied;
    // false, with nothing pushed, for a whole-tool preset, a tool that is not a tool, or unreadable data.
    static bool restoreToolPreset(const Object& data, const Object& tool, DataModifier* modifier);
};

// The names the resource widgets use for the capture and the restore.
inline Object makeToolPreset(const Object& tool, DataToolPresetType type, DataContext* context)
{
    return ResourcePresetDef::createToolPresetData(tool, type, context);
}
inline bool applyToolPreset(const Object& preset, const Object& tool, DataModifier* modifier)
{
    return ResourcePresetDef::restoreToolPreset(preset, tool, modifier);
}

} // namespace Qvx
