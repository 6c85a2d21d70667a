/*
 * Takes a preset's root dictionary through one version check and one run of the paint-data steps
 * over a single member.
 */
#include "paintdata/src/EmbeddedPaintData.h"

#include "data/src/DataException.h"
#include "data/src/DynamicValue.h"
#include "paintdata/src/PaintDataMigrationEdits.h"
#include "paintdata/src/PaintDataSerializer.h"

namespace Qvx {
namespace PaintDataMigration {

bool liftEmbeddedPaintData(DynamicValue& root, const char* member, const char* tooRecent)
{
    if (!root.isDictionary())
        return false;
    const PaintDataSerializer& paintData = PaintDataSerializer::instance();
    const std::uint32_t saved = readUInt(root, "preset_dataversion");
    if (saved > paintData.version())
        throw DataException(tooRecent);
    const bool changed = paintData.updateData(root.member(member), saved, nullptr);
    // Stamped only once the steps have returned, so a step that throws leaves the old version
    // recorded.
    setMember(root, "preset_dataversion", DynamicValue::fromUInt(paintData.version()));
    return changed;
}

} // namespace PaintDataMigration
} // namespace Qvx
