#pragma once

// The versioned binary form of the display settings: written at version 17; data of any earlier version is
// lifted through one step per version (Qvx::_ViewerSettingsSerializer_N lifts version N to N + 1) before it
// becomes records. The steps are registered before main and the serializer is created on first use, safely
// from any thread; a load runs on the thread that opens the project.

#include "data/src/IDataSerializer.h"

#include <cstdint>

namespace Qvx {

class ViewerSettingsSerializer final : public IDataSerializer
{
public:
    static ViewerSettingsSerializer& instance();

    // Also the number of steps.
    uint32_t version() const override;

private:
    ViewerSettingsSerializer() = default;
};

// Step N: the rules of one version's changes, run over the whole stored tree. No step keeps state between
// loads; a step that finds a member missing or of another kind reads it as empty and goes on.
#define QVX_VIEWER_SETTINGS_STEP_CLASS_(N)                                                                             \
    class _ViewerSettingsSerializer_##N final : public IDataUpdater                                                    \
    {                                                                                                                  \
    public:                                                                                                            \
        void update(DynamicValue& root, DataSerializerUserData* context) override;                                     \
        uint32_t sourceVersion() const override { return N; }                                                          \
    };

// clang-format off
#define QVX_VIEWER_SETTINGS_STEPS_(X) \
    X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16)
// clang-format on

QVX_VIEWER_SETTINGS_STEPS_(QVX_VIEWER_SETTINGS_STEP_CLASS_)

#undef QVX_VIEWER_SETTINGS_STEP_CLASS_

} // namespace Qvx
