#pragma once

#include <QObject>

namespace Qvx {

// Which histogram components are shown (a component mask, 7 red, green and blue at first) and over which value
// range, shared (QSharedPointer) by a histogram view and the level sliders drawn above and below it so that
// all of them agree. The range always contains 0 .. 1. `unclamped` lets the sliders' handles leave the range;
// nothing sets it yet. GUI thread only.
class HistogramDisplayOptions : public QObject
{
    Q_OBJECT

public:
    explicit HistogramDisplayOptions(QObject* parent = nullptr);

    int component() const { return component_; }
    // Emits componentChanged when the mask differs.
    void setComponent(int mask);

    float rangeMin() const { return rangeMin_; }
    float rangeMax() const { return rangeMax_; }
    // Widens the request to contain 0 .. 1, then stores it and emits rangeChanged only when an end moves by more
    // than 0.001 of the requested span, so that the small drifts of a recomputed range do not redraw.
    void setRange(float min, float max);

    bool unclamped() const { return unclamped_; }

signals:
    void componentChanged();
    void rangeChanged();

private:
    int component_ = 7;
    float rangeMin_ = 0.f;
    float rangeMax_ = 1.f;
    bool unclamped_ = false;
};

} // namespace Qvx
