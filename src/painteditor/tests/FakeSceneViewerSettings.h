#pragma once

// The viewer's display settings and selection state as the graphics scene's synchroniser reads them, over the
// stored settings records: one record per mode, as "perModeData" holds them. The viewer settings and the
// selection editor answer these in the application.
#include "data/src/DataContext.h"
#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDefaults.h"

#include <array>

namespace Qvx::test {

class FakeViewerSettings : public ISceneViewerSettings
{
public:
    // Registers the settings classes first: a fixture may make its fake before its SetUp runs.
    explicit FakeViewerSettings(DataContext& context)
    {
        registerViewerSettingsClasses();
        perMode = { context.createObject("SettingsSolo"), context.createObject("SettingsAdditionalMap"),
            context.createObject("SettingsMaterial") };
    }
    int currentMode() const override { return mode; }
    Object settingsData(int m) const override { return m >= 0 && m < 3 && !broken ? perMode[size_t(m)] : Object(); }
    uint32_t soloChannelType() const override { return soloChannel; }

    int mode = ViewerMode::Material;
    uint32_t soloChannel = 1;
    bool broken = false;
    std::array<Object, 3> perMode;
};

class FakeSelection : public ISceneSelectionState
{
public:
    int selectionState() const override { return state; }
    int state = 1;
};

} // namespace Qvx::test
