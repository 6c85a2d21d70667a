/*
 * Connects the concrete shader panel, shader controller and view-mode selector to the factories of
 * the shared DisplaySettingsServices record. ShaderPanel adapts a ShaderView to the IShaderView
 * interface and tolerates the widget being deleted before it. Installation has to happen before
 * the factories are used.
 */
#include "painteditor/src/DisplaySettingsPanels.h"

#include "dataviews/src/DataController.h"
#include "painteditor/src/CameraParametersView.h"
#include "painteditor/src/DataShaderController.h"
#include "painteditor/src/DisplaySettingsServices.h"
#include "painteditor/src/ShaderView.h"
#include "painteditor/src/ViewModeSelector.h"

#include <QPointer>

namespace Qvx {

namespace {

// The dock's handle on the panel: the panel lives in the dock's layout once shown, so it is held guarded.
class ShaderPanel : public IShaderView
{
public:
    ShaderPanel()
        : view_(new ShaderView())
    {
    }
    // Deletes the widget only while it has no parent. Once it is in a layout its parent deletes
    // it, and a second delete here would be an error.
    ~ShaderPanel() override
    {
        if (view_ && !view_->parent())
            delete view_.data();
    }
    ShaderPanel(const ShaderPanel&) = delete;
    ShaderPanel& operator=(const ShaderPanel&) = delete;

    AbstractDataView* view() override { return view_.data(); }
    // The dock shows the instance before its displacement: the panel reads the displacement from it.
    void setDisplacementData(const Object&) override
    {
        if (view_)
            view_->setDisplacementData(view_->data());
    }
    void setMdlData(const Object& mdl) override
    {
        if (view_)
            view_->setMdlData(mdl);
    }
    void connectControllers(DataController* shaderController, DataController* dataController) override
    {
        if (!view_)
            return;
        // The panel and its inner MDL views get separate controllers: the first serves the shader
        // record, the second the MDL data.
        view_->setController(shaderController);
        view_->setMdlController(dataController);
    }

private:
    // Becomes null by itself when Qt deletes the widget, which is why the methods test it before
    // use.
    QPointer<ShaderView> view_;
};

} // namespace

void installDisplaySettingsPanels()
{
    DisplaySettingsServices& services = DisplaySettingsServices::installed();
    // Each factory is tested separately, so a caller can replace one and still get the others. A
    // second call finds these three filled and leaves them alone.
    if (!services.createShaderView)
        services.createShaderView = [] { return std::make_unique<ShaderPanel>(); };
    if (!services.createShaderController)
        services.createShaderController
            = [](QObject* parent) -> DataController* { return new DataShaderController(nullptr, parent); };
    if (!services.createViewModeSelector)
        services.createViewModeSelector = [](QComboBox* comboBox, QObject* parent) -> IViewModeSelector* {
            return new ViewModeSelector(comboBox, parent);
        };
    installCameraParametersPage();
}

} // namespace Qvx
