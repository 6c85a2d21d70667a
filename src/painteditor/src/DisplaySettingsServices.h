#pragma once

// The panels the "Display Settings" dock hosts that other modules bring: each is made by a factory, empty (so
// answering null) until its module installs it; the dock leaves out what it does not get. The paint editor
// fills the record once, before it makes the dock.
//
// Threads: the GUI thread only.
#include "data/src/Object.h"

#include <QObject>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QWidget;

namespace Qvx {

class AbstractDataView;
class AbstractResource;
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

// The view-mode choice shared by the dock's combo box and the viewers' ones: entries in three groups, 0 the
// solo channels of the edited stack, 1 the mesh maps of the edited texture set (with "Other...", data -1),
// 2 the lit material. The select operations emit nothing; an entry that does not exist selects the first one
// of its group. Choosing an entry emits viewerModeChanged(group, entry data).
class IViewModeSelector : public QObject
{
    Q_OBJECT

public:
    virtual void addComboBox(QComboBox* comboBox) = 0;
    virtual QList<QComboBox*> comboBoxes() const = 0;
    virtual void rebuild(const Object& stack, const Object& textureSet) = 0;
    virtual void selectSoloChannel(uint32_t channelType) = 0;
    virtual void selectMeshMap(int usage) = 0;
    virtual void selectMaterial() = 0;
    virtual int selectedGroup() const = 0;
    virtual uint32_t selectedChannel() const = 0;
    virtual int selectedMeshMap() const = 0;
    // Moves the selection by `offset` inside its group, wrapping, and emits; nothing in a group of one entry.
    virtual void step(int offset) = 0;
    virtual void setEnabled(bool enabled) = 0;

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
    // A resource chosen in a picker of the named resources filter at the mouse cursor; null when nothing was
    // picked (and without a picker).
    std::function<AbstractResource*(const QString& filterName, QWidget* parent)> pickResource;

    static DisplaySettingsServices& installed();
};

} // namespace Qvx
