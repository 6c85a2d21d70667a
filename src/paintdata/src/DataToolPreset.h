#pragma once

// The root of a tool-preset document: the saved action of a painting tool (with its brush and sources) and the
// paint-data version at which that action was saved.

#include "paintdata/src/PaintDataClassMacros.h"
#include "paintdata/src/PaintDataVersion.h"

#include <cstdint>

namespace Qvx {
namespace PaintData {

class DataActionBase;

// The kind of a tool preset; its values belong to the tool-preset resource.
using DataToolPresetType = std::uint32_t;
inline constexpr DataToolPresetType defaultToolPresetType = 4;

// clang-format off
#define QVX_DATA_TOOL_PRESET_FIELDS_(F) \
    F(DataPointer<DataActionBase>, preset, 0) \
    F(std::uint32_t, preset_dataversion, 0) \
    F(ByteArray, uuid, 0) \
    F(std::uint32_t, type, 0)
// clang-format on

// A new preset carries the current paint-data version, so that a preset written now says so.
class DataToolPreset : public DataObjectBase
{
    QVX_DATA_CLASS(DataToolPreset)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_TOOL_PRESET_FIELDS_)

    DataToolPreset()
    {
        preset_dataversion = paintDataVersion;
        type = defaultToolPresetType;
    }
};

// Registers the tool-preset root with the class registry; start-up calls it before the other preset classes.
// Registering again changes nothing.
void registerToolPresetClasses();

} // namespace PaintData
} // namespace Qvx
