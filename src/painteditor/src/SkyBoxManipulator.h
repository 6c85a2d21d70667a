#pragma once

// Keeps the viewport's sky box in step with the environment members of the material display's viewer settings
// ("cubemapUrl", "cubemapOpacity", "exposure", "cubemapBlur", "cubemapRotation") and turns the environment with
// a drag of the binding "CUBEMAP_ROTATE" in the material display: 200 pixels to the right are one turn. A drag
// writes the rotation into the settings without an undo entry; the sky box follows through the settings'
// notification. skyboxLightingDataChanged() tells the viewer that a new rotation or image changed the lighting.
// Data failures are logged on "SkyBoxManipulator" and never propagated.
//
// Threads: the GUI thread only.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <memory>

class QMouseEvent;

namespace Qvx {

class ISceneViewerSettings;
class SkyBox;

class SkyBoxManipulator : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaterialDisplayMode = 2;

    // `notifier` carries the settings' settingsChanged() signal (may be null); the sky box is not owned and must
    // outlive the manipulator. Copies the settings onto the sky box once.
    SkyBoxManipulator(std::weak_ptr<ISceneViewerSettings> settings, QObject* notifier, SkyBox& skyBox);
    ~SkyBoxManipulator() override;

    // True when the press starts an environment rotation: the material display and the binding, with the key
    // the viewer records as held (0 for none).
    bool onMousePress(const QMouseEvent* event, int heldKey, int displayMode);
    // A move of the drag, in widget coordinates.
    void onMouseMove(const QPointF& position);

public slots:
    void onSettingsChanged();

signals:
    void skyboxLightingDataChanged();

private:
    std::weak_ptr<ISceneViewerSettings> settings_;
    SkyBox& skyBox_;
    QPointF lastPosition_;
};

} // namespace Qvx
