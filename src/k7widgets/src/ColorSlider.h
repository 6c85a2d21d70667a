#pragma once

#include <QFrame>
#include <QSharedPointer>
#include <memory>

namespace Qvx {

class ScaleDelegate;
class SliderBgDelegate;

// A one-channel colour slider: a 7-pixel track whose image comes from a background delegate, a round handle
// filled with the track's own colour under it, and optional ticks at equal steps of the stored range. A scale
// delegate lays the stored value out along the track (a linear-light value at its sRGB place). Mouse input comes
// from an event source, the slider itself unless its owner gives a larger widget: a press or a move puts the
// value under the pointer, Shift drags a tenth as fast. The setters never emit. GUI thread only.
class ColorSlider : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(bool vertical READ vertical WRITE setVertical)
    Q_PROPERTY(int ticksNumber READ ticksNumber WRITE setTicksNumber)

public:
    explicit ColorSlider(QWidget* parent = nullptr);
    ~ColorSlider() override;

    double value() const;
    bool vertical() const;
    void setVertical(bool vertical);
    int ticksNumber() const;
    void setTicksNumber(int count);
    void setTicksVisible(bool visible);
    // The range becomes -1..1 (on) or 0..1 (off); the track is made again.
    void setSigned(bool on);

    void setBackgroundDelegate(QSharedPointer<SliderBgDelegate> delegate);
    QSharedPointer<SliderBgDelegate> backgroundDelegate() const;
    // An empty pointer means pass-through.
    void setScaleDelegate(QSharedPointer<ScaleDelegate> delegate);
    QSharedPointer<ScaleDelegate> scaleDelegate() const;
    // The widget whose mouse events drive the slider; null means the slider itself.
    void setEventSource(QWidget* source);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Clamped to the range; no signal.
    void setValue(double value);
    // The track image is made again at the next paint.
    void invalidateBackground();
    void setHighlighted(bool highlighted);

signals:
    // Every press and move handled, also when the value stays.
    void valueChanged(double value);
    // True after a press, false after the release.
    void focusChanged(bool focus);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Qvx
