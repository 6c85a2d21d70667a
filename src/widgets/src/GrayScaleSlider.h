#pragma once

#include <QFrame>
#include <memory>

namespace Qvx {

class ColorSlider;
class SliderHeader;

// One grey level: a header with an editable number above a thin grey-ramp bar, and an "invert" button at the
// right. Every user edit (drag, typed number, Up or Down, invert) emits colorChanged; setColor writes a value in
// without echo. The signed range is -1..1 (the ramp is white at both ends, black in the middle); the linear
// scale shows a linear level where its sRGB encoding lies on the ramp. GUI thread only.
class GrayScaleSlider : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(float color READ color WRITE setColor NOTIFY colorChanged USER true)

public:
    explicit GrayScaleSlider(QWidget* parent = nullptr, Qt::WindowFlags flags = {}, bool linear = false);
    ~GrayScaleSlider() override;

    float color() const;
    // No signal.
    void setColor(float color);
    void setSigned(bool signedRange);
    void setSignedRange(bool signedRange) { setSigned(signedRange); }
    void setLinearScale(bool linear);
    void setTicksVisible(bool visible);
    // The header shows only while horizontal.
    void setVertical(bool vertical);

    ColorSlider* bar() const;
    SliderHeader* header() const;

signals:
    void colorChanged(float color);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Qvx
