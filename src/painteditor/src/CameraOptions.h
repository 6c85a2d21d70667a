#pragma once

// The 3D view's camera options in the tool bar: a drop-down button for the projection of the selected camera
// (document data: its "type", written without an undo entry, F5 / F6) and one for the rotation mode of the
// viewers' cameras (a viewer preference, only announced through modeChanged). The projection button follows
// the selected camera by itself; a locked camera, or none, disables the projections. A failed write is logged
// on "CameraOptions" and writes nothing more.
//
// Threads: the GUI thread only.
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>

class QWidget;

namespace Qvx {

class ICameraDocument;

class CameraOptions : public QObject
{
    Q_OBJECT

public:
    enum Mode : unsigned
    {
        FreeRotation = 0,
        ConstrainedRotation = 1,
    };
    Q_ENUM(Mode)

    // `cameras` (the camera module's document, not owned, may be null) gives the selected camera and its change
    // signals.
    explicit CameraOptions(unsigned mode, ICameraDocument* cameras = nullptr);
    ~CameraOptions() override;

    // The frame of both buttons, for the owner to place in its tool bar; deleted with the options unless its
    // new parent deleted it first.
    QWidget* widget() const;
    unsigned mode() const;

signals:
    void modeChanged(Qvx::CameraOptions::Mode mode);

public slots:
    void onModeSelected(QVariant value);
    void onTypeSelected(QVariant value);
    // Shows the selected camera's projection and enables the projections for an unlocked camera.
    void refresh();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
