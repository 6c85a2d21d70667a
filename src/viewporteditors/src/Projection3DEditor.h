#pragma once

// The 3D projection editor of the paint editor's 3D view: while the edited action is a fill whose projection
// is not the UV one, a transform gizmo on the projection volume, the volume's wire preview (box, square or
// circles) and a tool bar that picks the gizmo's tool, space, size and snapping steps, mirrors the volume
// and restores its default. Every change becomes an undoable fill transform edit on the edition target's
// stack; the edits of one drag fold into one step. GUI thread only.

#include "painteditor/src/PaintEditorPlugin.h"

#include <memory>

namespace Qvx {

class Transform3DManipulator;

class Projection3DEditor : public PaintEditorPlugin
{
    Q_OBJECT

public:
    enum Preview
    {
        BoxPreview = 0,
        PlanePreview = 1,
        SpherePreview = 2,
    };

    explicit Projection3DEditor(ecs::World& world);
    ~Projection3DEditor() override;

    std::unique_ptr<QWidget> createToolBarWidget() override;

    // What it shows, for its checks.
    Transform3DManipulator& manipulator() const;
    bool isPreviewVisible(Preview preview) const;

public slots:
    void toggleManipulatorVisibility();
    void increaseManipulatorSize();
    void decreaseManipulatorSize();

public:
    class Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
