#pragma once

// The UV projection editor of the paint editor's 2D view: while the edited action is a fill (not a generator)
// projected through UVs, a 2D transform gizmo on the projection's square, its scale the reciprocal of the
// document's. Each drag becomes one undoable edit of the fill's UV transformation; the tool bar flips the
// projection along the screen's axes, resets its pivot or the whole transform and picks the handle size,
// which is kept in the settings. GUI thread only.

#include "painteditor/src/PaintEditorPlugin.h"

#include <memory>

namespace Qvx {

class Transform2DManipulator;
class UvProjectionToolbar;

class UvProjectionEditor : public PaintEditorPlugin
{
    Q_OBJECT

public:
    explicit UvProjectionEditor(ecs::World& world);
    ~UvProjectionEditor() override;

    std::unique_ptr<QWidget> createToolBarWidget() override;

    // What it shows, for its checks: the gizmo, the tool bar handed out (null before or once deleted) and the
    // handles' side in pixels.
    Transform2DManipulator& manipulator() const;
    UvProjectionToolbar* toolBar() const;
    int handlePixels() const;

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
