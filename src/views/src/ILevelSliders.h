#pragma once

#include <QMetaObject>
#include <QSharedPointer>
#include <functional>

class QObject;
class QWidget;

namespace Qvx {

class HistogramDisplayOptions;

// What the levels view asks of a row of level handles drawn with a histogram: the input row (handles "minimum",
// "middle" for gamma and "maximum") or the output row ("minimum" and "maximum"; its middle reads 0 and ignores
// writes). A row lives as long as its widget (the row is the widget, or
// one of its children), which the levels view places in its form. Made by PanelFactories. GUI thread only.
class ILevelSliders
{
public:
    virtual ~ILevelSliders() = default;

    virtual QWidget* widget() = 0;
    // Each setter moves one handle with that handle's signals blocked, so the row does not report it back.
    virtual void setMinimumValue(float value) = 0;
    virtual void setMaximumValue(float value) = 0;
    virtual void setMiddleValue(float value) = 0;
    virtual float minimumValue() const = 0;
    virtual float maximumValue() const = 0;
    virtual float middleValue() const = 0;
    // Shared with the histogram view drawn beside the row: the range the handles run over.
    virtual void setDisplayOptions(QSharedPointer<HistogramDisplayOptions> options) = 0;
    // Calls `slot` on `context`'s thread when the user moved any handle.
    virtual QMetaObject::Connection connectValuesChanged(QObject* context, std::function<void()> slot) = 0;
};

} // namespace Qvx
