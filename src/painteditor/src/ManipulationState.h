#pragma once

// The one mouse manipulation that runs across the viewers of the paint editor (a camera move, a stencil move,
// a stroke, a tool drag, an environment rotation, a focus pick or a gizmo drag), the viewer it runs in and the
// cursor that goes with it. The viewer core sets it at a press and resets it at the release or a focus loss,
// and re-chooses the cursors when it announces a change. The cursor images are rendered once from the style's
// SVG icons and shared.
//
// Threads: the GUI thread only.
#include <QCursor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace Qvx {

class InteractiveViewportSystem;
class PaintViewer;

class ManipulationState : public QObject
{
    Q_OBJECT

public:
    // States are the values of PaintViewer::ManipulationKind (7, NoManipulation, when none runs).
    static constexpr int kDecalToolType = 5;

    // `toolType` points at the core's current tool type; `stencilMode` answers a viewer's stencil mode
    // (StencilPreview::Mode: 0 zoom, 1 rotate, 2 pan), absent when the viewers have no stencil.
    ManipulationState(InteractiveViewportSystem* gizmos, const int* toolType,
        std::function<int(PaintViewer*)> stencilMode = {}, QObject* parent = nullptr);
    ~ManipulationState() override;

    void setState(PaintViewer* viewer, int state);
    void reset();
    int state() const { return state_; }
    PaintViewer* viewer() const { return viewerObject_ ? viewer_ : nullptr; }
    const std::optional<QCursor>& cursor() const { return cursor_; }
    // The cursor the application should show over everything while the manipulation runs.
    std::optional<QCursor> overrideCursor() const;

    // "style:painteditor/cursors/<name>.svg" as a 32 x 32 cursor, hot spot in the centre ("picker" at (7, 27)).
    static QCursor namedCursor(const QString& name);

signals:
    void manipulationChanged();

private:
    InteractiveViewportSystem* gizmos_;
    const int* toolType_;
    std::function<int(PaintViewer*)> stencilMode_;
    int state_ = 7;
    PaintViewer* viewer_ = nullptr;
    QPointer<QObject> viewerObject_;
    std::optional<QCursor> cursor_;
};

} // namespace Qvx
