#pragma once

// The "Display Settings" dock of the paint editor and the object through which the viewport, the previews, the
// exporters and the scripts read the display settings of the open project. It owns the project's
// ViewerSettingsDocument from onProjectOpened to onProjectAboutToClose and shows its root; before the first
// project opens it shows default settings of its own, after a project closed it shows nothing (every getter
// then answers its fallback). Its resource context "viewer" holds the default environment ("panorama") and
// the default shader ("pbr-metal-rough") for as long as the dock lives.
//
// The getters and setters never raise: a read that fails logs the data exception on "Viewer settings" and
// answers the fallback; the setters write directly, with no undo command, and do nothing when the record is
// missing.
//
// Main thread only.
#include "data/src/DataType.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "dataviews/src/AbstractDataView.h"
#include "resources/src/AbstractResource.h"
#include "utils/src/ValueTypes.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>

class QComboBox;
class QUndoStack;

namespace Qvx {

class AbstractResource;
class DataController;
class K7Event;
class K7PaintProject;
class MemorySettings;
class ResourceImage;
class ResourceShader;
class ViewerSettingsDocument;

class ViewerSettings : public AbstractDataView
{
    Q_OBJECT

public:
    // The URL of the default shader.
    static const QString DefaultShaderUrl; // "resource://viewer/pbr-metal-rough"

    ViewerSettings();
    // Releases the default resources and removes the "viewer" context.
    ~ViewerSettings() override;

    // A project opens: its document replaces the previous one and becomes the dock's data, with the default
    // environment and main shader instance ensured. `stateSettings` (may be null) are the paint editor's
    // state settings, read for settings of old projects.
    void onProjectOpened(K7PaintProject* project, const MemorySettings* stateSettings);
    // The dock shows nothing and the document goes.
    void onProjectAboutToClose();
    // Null before the first project opens and after a project closed.
    ViewerSettingsDocument* document() const;

    // The display mode (ViewerMode); 0 without data or when the read fails.
    unsigned currentMode() const;
    // perModeData[mode]; a null Object without data or when the read fails.
    Object settingsData(unsigned mode) const;

    int anisotropy() const;
    // The stored choice, negated: the viewport's level-of-detail offset.
    float lodBias() const;
    bool hideStencilWhenPainting() const;
    float stencilOpacity() const;
    float particleOpacity() const;
    float particleSizeCoef() const;
    bool enableWireframe() const;
    PaintData::Float3 wireframeColor() const;
    float wireframeOpacity() const;
    float exposure() const;
    float cubemapRotation() const;
    QUrl cubemapUrl() const;
    int meshMapUsage() const;
    // The stored solo channel; when it is 0, the lowest channel type of the edited layer stack (0 without).
    uint32_t soloChannel() const;

    // Direct writes into perModeData[mode], no undo command.
    void setModeValue(unsigned mode, const std::string& member, const Primitive& value);
    // The resource's URL when it is a valid resource URL, else the empty text.
    void setCubemapResource(AbstractResource* resource);
    void setResourceImageUrl(const QString& url);
    // Written only when it differs.
    void setMeshMapUsage(int usage);
    void setSoloChannel(uint32_t channelType);

    // Shows the mode (ViewerMode) and selects it in the view-mode selector; nothing while the mode is locked.
    void setCurrentMode(int mode);

    // While locked, display-mode changes are ignored (the path-traced view is shown).
    void lockViewMode();
    void unlockViewMode();
    bool isViewModeLocked() const;

    // The defaults while the dock lives; null when the file could not be read.
    ResourceImage* defaultEnvironment() const;
    ResourceShader* defaultShader() const;

    // ---- shader instances: the "shaders" of the material mode; texture sets name one by its index ----
    // A new instance applying `shader` (and setting `mdl`, the path-tracer material, when valid), appended;
    // its index. Data exceptions reach the caller, as for the three below.
    int createShaderInstance(ResourceShader* shader, const Object& mdl);
    // A deep copy named after the instance with " (Copy)" appended, appended; its index.
    int copyShaderInstance(int index);
    // Removes the instance; every instance that moved down announces its shader under its new index.
    void removeShaderInstance(int index);
    // Applies the resource to the instance and to "mdls"[index] of the path tracer, in one step on the
    // instance's undo stack.
    void setShaderResource(int index, ResourceShader* shader);
    // The loaded resource the instance's "shaderUrl" names (loaded when needed); null for none.
    ResourceShader* shaderResource(int index) const;
    // The instance's own undo stack of parameter edits; null before its state exists.
    QUndoStack* shaderUndoStack(int index) const;
    // The "name" of every instance in order; empty without data.
    QStringList shaderInstanceNames() const;
    // A shader-definitions description ("shaders", "texturesets"): one new instance per definition, the named
    // texture sets assigned to them, then every instance no texture set uses removed.
    void importShaderDefinitions(const QVariant& definitions);

    // Binds a viewer's view-mode combo box to the dock's view-mode selector (nothing without one): it lists the
    // selector's entries and is enabled and disabled with the dock's own combo box.
    void addModeComboBox(QComboBox* comboBox);
    // The shader parameter panel, docked as "Shader settings"; null until its module is installed.
    AbstractDataView* shaderView() const;

    // The controller of the shader panel's edits, whose undo stack is the shown instance's.
    DataController* shaderController() const;
    // The shader controller lets go of the instance's undo stack when it holds it (the instance is leaving).
    void detachShaderUndoStack(int index);

signals:
    // After every refresh of the dock from its data, also after one that failed.
    void settingsChanged();
    // The shader of instance shaderId is now `shader` (null when its URL names no resource).
    void shaderChanged(QVXUInt64 shaderId, const ResourceShader* shader);

public slots:
    // From the mode, the solo view of the channel `offset` entries on; from another mode, the solo view.
    void goToSoloChannel(int offset);
    // The same for the mesh maps.
    void goToAdditionalMap(int offset);
    void displayMaterial();
    // A view-mode entry was chosen; "Other..." (mode 1, data -1) picks an image resource first.
    void onViewerModeChanged(int newMode, QVariant data);
    void onEditionTargetChanged(Qvx::Object target);
    void onMaterialChannelsListChanged();
    void onEditedMaterialMeshMapChanged();
    // Temporary displays asked for by other panels: a layer mask, a mesh map, and back.
    void onEventPosted(const Qvx::K7Event* event);
    // The projection preview channel follows the edited tool's sources.
    void onEditedActionChanged(Qvx::Object action);
    void onToolChannelsChanged(std::string member, Qvx::Object tool);
    void onProceduralToolChannelsChanged();
    void on_projectionChannelComboBox_currentIndexChanged(int index);

    // The "shaders" list changed: the per-instance states are rebuilt, kept by uid.
    void onShadersChanged();
    void onShaderUrlChanged(std::string member, Qvx::Object shaderData);
    // Shows the edited texture set's instance in the shader panel.
    void onShaderIdChanged();
    void onEditedStackChanged(Qvx::Object stack);
    // Instances of a shader resource whose outdated state changed are set again to its current version.
    void onResourceStatusChanged(Qvx::WeakResourcePtr resource);
    void onUiSceneScaleChanged(float scale);
    // Relayout and enabling for the main window's UI mode (the edition mode without a main window).
    void onUIModeChanged();
    // The path tracer's settings arrived: the shown instance's material and the dome follow.
    void onIRaySettingsLoaded();

    // The edits of the form's controls: each writes one setting directly, with no undo command.
    void on_soloUnlit_toggled(bool checked);
    void on_scaleEnable_toggled(bool checked);
    void on_scale_valueChanged(int value);
    void on_hdrColorsEnable_toggled(bool checked);
    void on_positiveColor_clicked();
    void on_negativeColor_clicked();
    void on_shadows_toggled(bool checked);
    void on_shadowmode_currentIndexChanged(int index);
    void on_shadowopacity_valueChanged(double value);
    void on_pbrExposure_valueChanged(double value);
    void on_envRotation_valueChanged(double value);
    void on_envBlur_valueChanged(double value);
    void on_cubemapOpacity_valueChanged(double value);
    void on_pbrCubemap_resourceSelected(Qvx::AbstractResource* resource);
    void on_stencilOpacity_valueChanged(double value);
    void on_hideStencil_toggled(bool checked);
    void on_wireframe_checkBox_toggled(bool checked);
    void on_wireframeColor_valueChanged(Qvx::PaintData::Float3 value);
    void on_wireframeOpacity_valueChanged(double value);
    void on_anisotropySamplingComboBox_currentIndexChanged(int index);
    void on_mipmapBiasComboBox_currentIndexChanged(int index);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    // A recursive watcher: a change anywhere in the settings refreshes the dock.
    int watchMode() const override;

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
