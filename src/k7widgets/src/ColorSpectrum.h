#pragma once

#include <QFrame>
#include <QSharedPointer>
#include <memory>

namespace Qvx {

class ScaleDelegate;
class SpectrumBgDelegate;

// A two-value field, x to the right and y upward, over a background image from a delegate, with a black cross as
// marker. A press or a drag puts both values under the pointer; while dragging only the areas around the old
// and the new marker repaint. GUI thread only.
class ColorSpectrum : public QFrame
{
    Q_OBJECT

public:
    explicit ColorSpectrum(QWidget* parent = nullptr);
    ~ColorSpectrum() override;

    double x() const;
    double y() const;
    void setBackgroundDelegate(QSharedPointer<SpectrumBgDelegate> delegate);
    QSharedPointer<SpectrumBgDelegate> backgroundDelegate() const;
    // Empty pointers mean pass-through.
    void setXScaleDelegate(QSharedPointer<ScaleDelegate> delegate);
    void setYScaleDelegate(QSharedPointer<ScaleDelegate> delegate);
    // The marker's centre in the spectrum's coordinates.
    QPoint markerPosition() const;

public slots:
    // Stored as given (not clamped); the background is made again at the next paint; no signal.
    void setValues(double x, double y);

signals:
    void valuesChanged(double x, double y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Qvx
