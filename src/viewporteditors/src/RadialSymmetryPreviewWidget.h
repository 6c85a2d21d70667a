#pragma once

// The radial symmetry tool bar's small picture of the duplicates: the source point right of the centre and one
// red ring per duplicate, spread clockwise over the span. Dragging with a button held asks for the angle under
// the pointer (Shift snaps to 45 degrees); the owner answers by setting the span. GUI thread only.

#include <QWidget>

namespace Qvx {

class RadialSymmetryPreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RadialSymmetryPreviewWidget(QWidget* parent = nullptr);

    double span() const { return span_; }
    double requestedAngle() const { return requestedAngle_; }
    int count() const { return count_; }
    // Each repaints.
    void setSpan(double radians, double requestedRadians);
    void setCount(int count);

    // The angle a drag to `position` asks for, from the current requested angle; false at the centre, which
    // has no direction.
    bool angleAt(const QPoint& position, bool snap, double& angle) const;

signals:
    void requestRadialAngle(double angle);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double span_ = 3.14159265358979323846;
    double requestedAngle_ = 3.14159265358979323846;
    int count_ = 12;
};

} // namespace Qvx
