#pragma once

// The versioned binary form of tool-preset documents. The document has its own chain of migration steps; after
// them, a hook lifts the embedded action through the paint-data chain and applies the corrections that tool
// actions of older versions need. (The name comes from the first version, in which one file held a library of
// presets.)

#include "data/src/IDataSerializer.h"

#include <cstdint>

namespace Qvx {

class DynamicValue;

class DataToolsLibrarySerializer final : public IDataSerializer
{
public:
    // The single serializer, created on first use (the step registrations make that first use before main).
    static DataToolsLibrarySerializer& instance();

    // The number of registered steps, 22.
    uint32_t version() const override;

    // The post-update hook, run on every decode: lifts the stored preset's action from its recorded paint-data
    // version to the current one and corrects what older tool actions stored differently. DataException
    // "Preset data too recent for this software version" when the action is newer than this software.
    static bool updateEmbeddedPreset(DynamicValue& root);

private:
    DataToolsLibrarySerializer();
};

namespace PaintData {
// Read by the serializer so that the unit holding the steps stays in a program linked from the static library.
extern int toolsLibraryStepsLink;
} // namespace PaintData

} // namespace Qvx

// Declares step N of the tools-library chain, Qvx::_DataToolsLibrarySerializer_N, inside namespace Qvx.
#define QVX_TOOLS_LIBRARY_STEP_CLASS(N)                                                                                \
    class _DataToolsLibrarySerializer_##N final : public IDataUpdater                                                  \
    {                                                                                                                  \
    public:                                                                                                            \
        void update(DynamicValue& root, DataSerializerUserData* userData) override;                                    \
        uint32_t sourceVersion() const override { return N; }                                                          \
    };
