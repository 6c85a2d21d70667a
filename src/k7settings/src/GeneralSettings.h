#pragma once

#include "k7settings/src/AbstractSettings.h"

#include <QColor>
#include <QMap>
#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;

namespace Qvx {

class AbstractResource;
class ISparseTextureAcceleration;
struct TempRoot;

// Shows `path` on `button`, elided in the middle to the button's width less 50 pixels.
void showElidedPath(QAbstractButton* button, const QString& path);

// The "General" page of the preferences dialog, and the live source of its options for the rest of the
// application: the query operations read the widgets, so an edit in the open dialog is seen at once by a reader
// that polls; Cancel reloads the widgets from the store, OK writes it and emits the change signals. The single
// page is made by start-up before the main window. GUI thread only.
class GeneralSettings_ : public AbstractSettings
{
    Q_OBJECT

public:
    // The devices the path tracer may use, one check box each in the "Iray hardware" group; the last checked
    // box cannot be unchecked.
    class IRayHardwareSelection
    {
    public:
        explicit IRayHardwareSelection(GeneralSettings_& page);
        // Replaces the boxes by one per device (id to name), keeping the flags of known ids; new ones start on.
        void populate(const QMap<qint64, QString>& devices);
        void load(QSettings& settings);
        void save(QSettings& settings);
        void updateLock();
        void onStateChanged(QCheckBox* box);

        QMap<quint64, bool> states;

    private:
        QList<QCheckBox*> boxes() const;
        GeneralSettings_& page_;
    };

    GeneralSettings_();
    ~GeneralSettings_() override;

    // The page start-up made; null before and after.
    static GeneralSettings_* instance();
    // "UI_LANGUAGE" of a settings object already in the page's group.
    static QString storedLanguage(QSettings& settings);

    // Where the drop zone of the preview shader comes from (it lives in a module above this one); set before
    // the widget is built. The zone is added under the name "shaderSelect"; its signals
    // resourceSelected(Qvx::AbstractResource*) and clearRequested() reach the page, and its "text", "title" and
    // "clearButtonVisible" properties show the shader.
    void setShaderSelectFactory(std::function<QWidget*(QWidget* parent)> factory);
    // The archive URL text of a shader resource; a null string for a resource that is not a shader. The
    // resources live above this module too.
    void setShaderUrlResolver(std::function<QString(AbstractResource* resource)> resolver);
    // The sparse-texture subsystem, once the OpenGL manager has started; null shows "Initialization failed.".
    void setSparseTextureAcceleration(ISparseTextureAcceleration* acceleration);

    QString title() const override;
    QString name() const override;
    QIcon icon() const override;
    QIcon warningIcon() const override;
    bool isValid() const override;
    void load(QSettings& settings) override;
    bool save(QSettings& settings) override;
    QWidget* createWidget() override;

    float rotationSpeed() const;
    // Negative unless "Inverse direction" is checked.
    float zoomSpeed() const;
    // Negative when "Inverse direction" is checked.
    float wheelSpeed() const;
    // Rotation, zoom and wheel, signed as the viewer takes them.
    std::array<double, 3> cameraSensitivities() const;
    bool showKeyboardHelper() const;
    bool showOrientationWidget() const;
    bool showOnlySelectedMaterial() const;
    float uvScale() const;
    QColor topBackgroundColor() const;
    QColor bottomBackgroundColor() const;
    bool bakingGeometryCache() const;
    bool checkForUpdates() const;
    bool analyticsEnabled() const;
    QString previewShaderUrl() const;
    // The language code of the selected item.
    QString selectedLanguage() const;

    // Older names.
    float cameraRotationSensitivity() const { return rotationSpeed(); }
    float cameraZoomSensitivity() const { return zoomSpeed(); }
    float cameraWheelSensitivity() const { return wheelSpeed(); }
    bool keyboardHelperEnabled() const { return showKeyboardHelper(); }
    bool isCheckForUpdatesEnabled() const { return checkForUpdates(); }

    // The preview shader: empty is the default one.
    void setPreviewShaderUrl(const QString& url);
    void showPreviewShader(const QString& url);

    // Temporary folder.
    void setPendingTemporaryRoot(std::unique_ptr<TempRoot> root);
    void updateTemporaryFolderDisplay();
    void chooseTemporaryFolder();
    bool isTemporaryFolderChanged() const;

    // Previews cache.
    void setPreviewsLocalCachePath(const QString& folder);
    void choosePreviewsLocalCachePath();
    QString previewsLocalCachePath() const;
    int previewsLocalCacheSize() const;
    void disablePreviewsLocalCacheOptions();
    static QString defaultPreviewsLocalCachePath();

    // Path-tracer devices.
    void setIRayHardware(const QMap<qint64, QString>& devices);
    QMap<quint64, bool> irayHardwareStates() const;
    // Older names.
    void setIrayHardware(const QMap<qint64, QString>& devices) { setIRayHardware(devices); }
    QMap<quint64, bool> irayHardwareState() const { return irayHardwareStates(); }

    // The sparse-texture box from a fresh judgement.
    void updateHardwareAccelerationOption(QCheckBox* box);

signals:
    void previewsLocalCacheSettingsChanged();
    void cameraSettingsChanged();
    void irayHardwareChanged();
    void backgroundColorChanged();

public slots:
    // A shader dropped or picked on the zone becomes the preview shader; any other resource changes nothing.
    void onResourceShaderSelected(Qvx::AbstractResource* resource);
    void onClearShaderRequested();
    void onIRayHardwareStateChanged(int state);
    void reloadLanguageList();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
