#pragma once

// The clone tool's source for one viewer: the picked source as a view position (square coordinates in the 3D
// view, the texture plane in the texture view, see ViewCoordinates.h), the offset between the source and the
// start of a clone stroke, and, for any cursor, where the matching source point lies (for the source marker).
// The viewer core decides which presses pick (the "CLONE_SET_SOURCE" binding, or the first stroke press while
// no source exists) and calls setSource; it asks cloneTranslation when a clone stroke starts and strokeEnded at
// its release.
//
// States: 0 no source; 1 a source was just picked; 2 an offset is in use. 0 → 1 on the first pick, 1 → 2 at
// the next stroke start, 2 → 1 on a later pick, 2 → 2 at each stroke start (the offset is recomputed only when
// the tool is not aligned). The source stays when the tool changes.
//
// Threads: the GUI thread only.
#include "painteditor/src/PaintViewerCoreServices.h"
#include "painteditor/src/ViewCoordinates.h"

#include <functional>

namespace qglviewer {
class Camera;
}

namespace Qvx {

class CloneSourcePicker final : public IViewerClickState
{
public:
    // Widget pixel -> view position.
    using ViewPositionFunction = std::function<ViewPoint(const QPointF& pixel)>;

    // For a viewer: its camera and kind give the view positions; the viewer outlives the picker.
    explicit CloneSourcePicker(PaintViewer* viewer);
    // Positions through the camera's screen size (3D view) or its matrices (texture view, `plane`).
    CloneSourcePicker(const qglviewer::Camera& camera, bool plane);
    explicit CloneSourcePicker(ViewPositionFunction viewPosition);

    bool hasSource() const override { return state_ != 0; }
    // A pick: state 1, the source is the view position of `position`.
    void setSource(const QPointF& position) override;
    // A clone stroke starts at `position`: returns the offset (source − view position) the stroke copies with.
    std::array<float, 2> cloneTranslation(const QPointF& position, bool aligned) override;
    void strokeEnded() override { stroking_ = false; }

    // The view position of the source matching the cursor: the source itself right after a pick, or while a
    // non-aligned tool has no stroke under way; else the cursor's view position plus the offset.
    ViewPoint sourceAt(const QPointF& cursor, bool aligned) const;

    int state() const { return state_; }
    ViewPoint source() const { return source_; }
    ViewPoint offset() const { return offset_; }
    bool isStroking() const { return stroking_; }

private:
    ViewPositionFunction viewPosition_;
    int state_ = 0;
    ViewPoint source_ = ViewPoint::Zero();
    ViewPoint offset_ = ViewPoint::Zero();
    bool stroking_ = false;
};

} // namespace Qvx
