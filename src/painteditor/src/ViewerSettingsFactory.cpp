#include "painteditor/src/ViewerSettingsFactory.h"

#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "painteditor/src/PaintViewerCoreServices.h"
#include "painteditor/src/DisplaySettingsPanels.h"
#include "painteditor/src/ViewerSettings.h"

#include <QPointer>

namespace Qvx {

namespace {

// What the core holds: the dock lives in the main window once docked, so the core's handle follows it
// through a guarded pointer and reads the fallbacks once the window destroyed it. An undocked dock is the
// handle's own.
class SceneViewerSettingsLink : public ISceneViewerSettings
{
public:
    explicit SceneViewerSettingsLink(ViewerSettings* dock)
        : dock_(dock)
    {
    }
    ~SceneViewerSettingsLink() override
    {
        if (dock_ && !dock_->parent())
            delete dock_.data();
    }
    SceneViewerSettingsLink(const SceneViewerSettingsLink&) = delete;
    SceneViewerSettingsLink& operator=(const SceneViewerSettingsLink&) = delete;

    int currentMode() const override { return dock_ ? int(dock_->currentMode()) : 0; }
    Object settingsData(int mode) const override
    {
        return dock_ && mode >= 0 ? dock_->settingsData(unsigned(mode)) : Object();
    }
    uint32_t soloChannelType() const override { return dock_ ? dock_->soloChannel() : 0u; }

    ViewerSettings* dock() const { return dock_.data(); }

private:
    QPointer<ViewerSettings> dock_;
};

QPointer<ViewerSettings>& lastDock()
{
    static QPointer<ViewerSettings> dock;
    return dock;
}

} // namespace

void installViewerSettingsFactory()
{
    installDisplaySettingsPanels();
    PaintViewerCoreServices::installed().createViewerSettings = [] {
        auto* dock = new ViewerSettings();
        lastDock() = dock;
        ViewerSettingsHandle handle;
        handle.settings = std::make_shared<SceneViewerSettingsLink>(dock);
        handle.notifier = dock;
        return handle;
    };
}

ViewerSettings* viewerSettingsDock()
{
    return lastDock().data();
}

ViewerSettings* viewerSettingsOf(const ISceneViewerSettings* settings)
{
    const auto* link = dynamic_cast<const SceneViewerSettingsLink*>(settings);
    return link ? link->dock() : nullptr;
}

} // namespace Qvx
