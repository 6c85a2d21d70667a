/*
 * Turns a picked pixel and the start of a stroke into the offset a clone stroke copies with. The
 * constructors differ only in how a pixel becomes a view position; picks, stroke starts and cursor
 * queries all go through that one function, so source and offset share a coordinate system.
 */
#include "painteditor/src/CloneSourcePicker.h"

#include "painteditor/src/PaintViewer.h"

#include <QPointer>

namespace Qvx {

CloneSourcePicker::CloneSourcePicker(PaintViewer* viewer)
    : viewPosition_([viewer = QPointer<PaintViewer>(viewer)](const QPointF& pixel) {
        if (!viewer)
            return ViewPoint(ViewPoint::Zero());
        return viewPosition(*viewer->camera(), viewer->isTextureView(), pixel);
    })
{
}

// The camera is captured by reference and must outlive the picker.
CloneSourcePicker::CloneSourcePicker(const qglviewer::Camera& camera, bool plane)
    : viewPosition_([&camera, plane](const QPointF& pixel) { return viewPosition(camera, plane, pixel); })
{
}

CloneSourcePicker::CloneSourcePicker(ViewPositionFunction viewPosition)
    : viewPosition_(std::move(viewPosition))
{
}

void CloneSourcePicker::setSource(const QPointF& position)
{
    state_ = 1;
    source_ = viewPosition_(position);
}

std::array<float, 2> CloneSourcePicker::cloneTranslation(const QPointF& position, bool aligned)
{
    // Without a pick there is no source to offset from.
    if (state_ == 1 || (state_ != 0 && !aligned)) {
        // A source at (0.5, 0.2) and a stroke starting at (0.1, 0.1) give the offset (0.4, 0.1); a
        // cursor at (0.3, 0.3) then matches the source point (0.7, 0.4).
        state_ = 2;
        offset_ = source_ - viewPosition_(position);
    }
    stroking_ = true;
    return { offset_.x(), offset_.y() };
}

ViewPoint CloneSourcePicker::sourceAt(const QPointF& cursor, bool aligned) const
{
    if (state_ == 1 || (!aligned && !stroking_))
        return source_;
    return viewPosition_(cursor) + offset_;
}

} // namespace Qvx
