#pragma once

// The symmetry editor of the paint editor's 3D view: the mirror plane as a translucent quad with its gizmo and
// the band where it cuts the mesh, the radial axis as a line with its gizmo and the points where it pierces
// the mesh, and one dot where each duplicate of the brush lands. It follows the project's symmetry settings
// (learnt from the world's events) and writes them, from its tool bar and its gizmos, through a modifier
// without undo stack: symmetry edits are kept out of the undo history. Painting reads the same settings on
// its own. GUI thread only.

#include "painteditor/src/PaintEditorPlugin.h"

#include <Eigen/Core>
#include <memory>

namespace Qvx {

class AxisManipulator;
class DuplicationPreview;
class PlaneManipulator;
class SymmetryToolbar;

class SymmetryEditor : public PaintEditorPlugin
{
    Q_OBJECT

public:
    enum Guide
    {
        PlaneIntersection = 0,
        RadialAxis = 1,
        RadialAxisIntersection = 2,
    };

    explicit SymmetryEditor(ecs::World& world);
    ~SymmetryEditor() override;

    std::unique_ptr<QWidget> createToolBarWidget() override;

    // What it shows, for its checks: the tool bar handed out (null before or once deleted), the gizmos, the
    // mirror plane's entity transform and visibility, each guide's visibility, the plane's half size.
    SymmetryToolbar* toolBar() const;
    PlaneManipulator& planeManipulator() const;
    AxisManipulator& axisManipulator() const;
    DuplicationPreview& cursorPreview() const;
    Eigen::Matrix4f planeTransform() const;
    bool isPlaneVisible() const;
    bool isGuideVisible(Guide guide) const;
    Eigen::Matrix4f guideTransform(Guide guide) const;
    float planeScale() const;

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
