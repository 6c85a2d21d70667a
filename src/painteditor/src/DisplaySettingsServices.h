#pragma once

// The panels the "Display Settings" dock hosts that other modules bring: each is made by a factory, empty (so
// answering null) until its module installs it; the dock leaves out what it does not get. The paint editor
// fills the record once, before it makes the dock.
//
// Threads: the GUI thread only.
#include "data/src/Object.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

class QComboBox;
class QWidget;

namespace Qvx {

class AbstractDataView;
class DataController;

// The shader parameter panel (a view of one ShaderData), docked as "Shader settings".
class IShaderView
{
public:
    virtual ~IShaderView() = default;
    // The panel; its requests reach the controllers connectControllers gave it.
    virtual AbstractDataView* view() = 0;
    virtual void setDisplacementData(const Object& dispTess) = 0;
    virtual void setMdlData(const Object& mdl) = 0;
    // The panel's requests by name to the shader controller, its inner views' to both controllers.
    virtual void connectControllers(DataController* shaderController, DataController* dataController) = 0;
};

// Binds the view-mode combo boxes of the dock and of the viewers to one display mode.
class IViewModeSelector : public QObject
{
    Q_OBJECT

public:
    virtual void addComboBox(QComboBox* comboBox) = 0;
    virtual QList<QComboBox*> comboBoxes() const = 0;
    // Selects the entry of the mode (and its data: a channel type, a mesh-map usage) without a signal.
    virtual void setCurrentMode(int mode, const QVariant& data) = 0;

signals:
    void viewerModeChanged(int mode, QVariant data);
};

// The "Camera settings" page.
class ICameraParametersView
{
public:
    virtual ~ICameraParametersView() = default;
    virtual QWidget* widget() = 0;
    virtual void setData(const Object& postEffects) = 0;
    virtual void setSceneScale(float scale) = 0;
    virtual void onColorProfileChanged(const Object& colorProfile) = 0;
    // Connected by name to the page's own data controller.
    virtual void connectController(DataController* controller) = 0;
};

// A view of one settings object with no more than a widget and its data: the dome of the path tracer, the
// camera frame.
class IObjectView
{
public:
    virtual ~IObjectView() = default;
    virtual QWidget* widget() = 0;
    virtual void setData(const Object& object) = 0;
    virtual void setSceneScale(float scale) = 0;
    virtual void connectController(DataController* controller) = 0;
};

struct DisplaySettingsServices
{
    std::function<std::unique_ptr<IShaderView>()> createShaderView;
    // The shader controller (a DataController with the slot on_set_shader_requested(Object, Object,
    // ResourceShader*)), parented to the dock. Without one the dock applies shaders itself.
    std::function<DataController*(QObject* parent)> createShaderController;
    std::function<IViewModeSelector*(QComboBox* comboBox, QObject* parent)> createViewModeSelector;
    std::function<std::unique_ptr<ICameraParametersView>()> createCameraParametersView;
    // The path tracer's environment ("Dome") view and the camera gate view.
    std::function<std::unique_ptr<IObjectView>()> createIRayEnvironmentView;
    std::function<std::unique_ptr<IObjectView>()> createCameraGateSettingsView;
    // The root of the post-effects data of the open project (the camera page's data); null without.
    std::function<Object()> postEffectsRoot;

    static DisplaySettingsServices& installed();
};

} // namespace Qvx
