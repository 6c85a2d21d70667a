#pragma once

#include "views/src/MultiSlider.h"

namespace Qvx {

// The levels editor's input strip: "minimum" (black), "maximum" (white) and the gamma handle "middle" (gray),
// which sits between the other two and spans 0.0625 to 16. A user edit of either end bounds the other. The
// setters push a value in without emitting. GUI thread only.
class InputSliders : public MultiSlider
{
    Q_OBJECT

public:
    class BarycentricHandle_;

    explicit InputSliders(QWidget* parent = nullptr);
    ~InputSliders() override;

    void setDisplayRange(float minimum, float maximum, bool unclamped = false) override;

public slots:
    void setMinimumValue(float value) override;
    void setMaximumValue(float value) override;
    void setMiddleValue(float value) override;
};

// The gamma handle: its position is barycentric between the two input handles, linear on each half, with gamma
// 1 halfway. With the two ends at one position a drag keeps the value.
class InputSliders::BarycentricHandle_ : public MultiSlider::Handle_
{
    Q_OBJECT

public:
    BarycentricHandle_(
        MultiSlider* strip, const QColor& color, const QString& name, Handle_* minimum, Handle_* maximum);

    int position() const override;
    float valueFromPosition(float x) const override;

private:
    Handle_* minimum_;
    Handle_* maximum_;
};

} // namespace Qvx
