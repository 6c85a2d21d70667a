#pragma once

// The "Camera settings" page of the display settings dock: the camera preset row, the post-effects switch with
// its six effect groups, temporal anti-aliasing and subsurface scattering with their counts, each with a restore
// button. The page views the root of the project's post-effects document; its host pairs it with a controller
// without undo stack, so no edit of the page is undoable.
//
// The camera, post-effects and colour-profile modules plug in through CameraPageBackend: the effect panels, the
// camera controls view, the rows of the camera list and the colour profile view. Without one the groups stay
// empty, the camera row is disabled, the two views are empty frames and the page shows the post-effects data alone.
//
// Threads: the GUI thread only.
#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class CameraPageBackend : public QObject
{
    Q_OBJECT

public:
    ~CameraPageBackend() override;

    // The panel of one effect member ("colorCorrection", "dofParameters", ...), parented to `parent`; its
    // requests leave through the page. Null leaves the effect's group empty.
    virtual AbstractDataView* createEffectPanel(const QString& member, QWidget* parent);
    // Resets the panel's object to its class defaults, the on/off switch included, through the panel's requests.
    virtual void resetEffectPanel(AbstractDataView* panel);
    virtual void setPostEffectsEnabled(bool enabled);
    // Post effects on and the depth-of-field effect switched on.
    virtual bool isDepthOfFieldActive() const;
    // Tells the camera controls whether depth of field takes effect in the view.
    virtual void setDepthOfFieldActive(bool active);
    virtual void setCamera(const Object& camera);
    virtual Object selectedCamera() const;
    virtual Object defaultCamera() const;
    // The rows of the camera list, the default camera included: its labels, the selected row, and a row chosen by
    // the user (the backend then selects that camera and emits selectedCameraChanged).
    virtual int cameraCount() const;
    virtual QString cameraLabel(int row) const;
    virtual int selectedCameraRow() const;
    virtual void selectCamera(int row);
    // The view of the selected camera (focal length, field of view, focus, aperture), parented to `parent`; it is
    // given the selected camera as data. It emits cameraLocked(bool) through the backend. Null: an empty frame.
    virtual AbstractDataView* createCameraControls(QWidget* parent);
    // The scene display scale for the camera controls' sliders.
    virtual void setDisplayScale(float scale);
    // The view of the colour-profile data, parented to `parent`; its edit requests leave through the host's
    // controller. Null: an empty frame.
    virtual AbstractDataView* createColorProfileView(QWidget* parent);
    // Placement and lens settings from the scene camera of the same "label"; false when there is none.
    virtual bool restoreCameraFromScene(const Object& camera);

signals:
    void selectedCameraChanged();
    void camerasListChanged();
    void selectedCameraPropertiesChanged();
    // The depth-of-field effect was switched on or off.
    void depthOfFieldEnabledChanged(bool enabled);
    // The camera controls' lock was toggled.
    void cameraLocked(bool locked);
};

class CameraParametersView : public AbstractDataView
{
    Q_OBJECT

public:
    // The page keeps `backend` (null: the plain one).
    explicit CameraParametersView(std::unique_ptr<CameraPageBackend> backend = nullptr, QWidget* parent = nullptr);
    ~CameraParametersView() override;

    void setDisplayScale(float scale);
    void restoreCamera();
    // The backend's colour profile view; null without one.
    AbstractDataView* colorProfileView() const;

public slots:
    void onColorProfileChanged(Object colorProfile);
    void on_parametersBoxYebis_toggled(bool checked);
    void on_parametersBoxTAA_toggled(bool checked);
    void on_parametersBoxSSS_toggled(bool checked);
    void on_taaNbFrames_valueChanged(int value);
    void on_sssNbSamples_valueChanged(int value);
    void on_resetValues_clicked();
    void on_resetTAAButton_clicked();
    void on_resetSSSButton_clicked();

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

// Gives the display settings dock this page (disabled until the project has a post-effects root).
void installCameraParametersPage();

} // namespace Qvx
