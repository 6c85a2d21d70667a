#pragma once

#include "data/src/Object.h"

#include <QPointF>
#include <QSize>
#include <array>

namespace Qvx {

class DataContext;

// A snapshot of the view a stroke is painted in: it creates the document stroke with what the paint engine
// needs to know of that view, and converts widget pixels into the coordinates of the stroke's points.
// Immutable after construction; shared between the viewer and the edition delegate for one edition. The seed
// counters are process-wide and main-thread only.
class StrokeCamera
{
public:
    explicit StrokeCamera(QSize size);
    virtual ~StrokeCamera();

    // A new "DataStroke" in `context` with its seed and view members written.
    virtual Object createStroke(DataContext* context) const = 0;
    virtual std::array<float, 2> toStrokePosition(QPointF position) const = 0;

    QSize size() const;

private:
    QSize size_;
};

} // namespace Qvx
