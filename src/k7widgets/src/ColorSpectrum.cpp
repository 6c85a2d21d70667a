/*
 * Maps pointer positions to a pair of values and back, and paints a cross over an image cached
 * between paints. Mouse events go through pickAt, which stores the values by way of fromDisplay,
 * asks for a repaint around the marker and emits; markerPosition runs the same mapping the other
 * way. setValues and setBackgroundDelegate drop the cached image and paintEvent makes it again, so
 * a pick alone keeps it.
 */
#include "k7widgets/src/ColorSpectrum.h"

#include "k7widgets/src/ColorBackgroundDelegate.h"
#include "k7widgets/src/ScaleDelegate.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace Qvx {

namespace {
const QRect kHorizontalBar(-10, -1, 20, 2);
const QRect kVerticalBar(-1, -10, 2, 20);
const QRect kRepaintArea(-10, -10, 20, 20);

// NaN fails both comparisons and gives 1. With contents one pixel wide, pickAt divides 0 by 0 at
// the only column and gets the upper end.
float unitOrOne(float x)
{
    return x >= 0.0f ? std::min(x, 1.0f) : (x < 0.0f ? 0.0f : 1.0f);
}
} // namespace

struct ColorSpectrum::Impl
{
    void pickAt(ColorSpectrum* q, const QPoint& position);

    QPixmap cache;
    float x = 0.0f;
    float y = 0.0f;
    QSharedPointer<SpectrumBgDelegate> background;
    QSharedPointer<ScaleDelegate> xScale = QSharedPointer<PassThroughDelegate>::create();
    QSharedPointer<ScaleDelegate> yScale = QSharedPointer<PassThroughDelegate>::create();
};

void ColorSpectrum::Impl::pickAt(ColorSpectrum* q, const QPoint& position)
{
    const QRect r = q->contentsRect();
    const QPoint p = position - r.topLeft();
    // Taken before x and y change, since markerPosition reads them; otherwise the old cross would
    // stay on screen.
    const QRect old = kRepaintArea.translated(q->markerPosition());
    // The last pixel, not the width, stands for 1: with 151 columns, pixel 75 gives 75 / 150 =
    // 0.5.
    const float u = static_cast<float>(p.x()) / static_cast<float>(r.width() - 1);
    const float v = 1.0f - static_cast<float>(p.y()) / static_cast<float>(r.height() - 1);
    x = xScale->fromDisplay(unitOrOne(u));
    y = yScale->fromDisplay(unitOrOne(v));
    q->update(old | kRepaintArea.translated(position));
    emit q->valuesChanged(x, y);
}

ColorSpectrum::ColorSpectrum(QWidget* parent)
    : QFrame(parent)
    , impl_(std::make_unique<Impl>())
{
}

ColorSpectrum::~ColorSpectrum() = default;

double ColorSpectrum::x() const
{
    return impl_->x;
}

double ColorSpectrum::y() const
{
    return impl_->y;
}

void ColorSpectrum::setBackgroundDelegate(QSharedPointer<SpectrumBgDelegate> delegate)
{
    impl_->background = std::move(delegate);
    impl_->cache = QPixmap();
}

QSharedPointer<SpectrumBgDelegate> ColorSpectrum::backgroundDelegate() const
{
    return impl_->background;
}

void ColorSpectrum::setXScaleDelegate(QSharedPointer<ScaleDelegate> delegate)
{
    // Kept non-null, so pickAt and markerPosition can call it unchecked.
    impl_->xScale = delegate ? std::move(delegate) : QSharedPointer<PassThroughDelegate>::create();
}

void ColorSpectrum::setYScaleDelegate(QSharedPointer<ScaleDelegate> delegate)
{
    impl_->yScale = delegate ? std::move(delegate) : QSharedPointer<PassThroughDelegate>::create();
}

QPoint ColorSpectrum::markerPosition() const
{
    const QRect r = contentsRect();
    return QPoint(qRound(impl_->xScale->toDisplay(impl_->x) * static_cast<float>(r.width() - 1)),
               qRound((1.0f - impl_->yScale->toDisplay(impl_->y)) * static_cast<float>(r.height() - 1)))
        + r.topLeft();
}

void ColorSpectrum::setValues(double x, double y)
{
    impl_->x = static_cast<float>(x);
    impl_->y = static_cast<float>(y);
    impl_->cache = QPixmap();
    update();
}

void ColorSpectrum::mousePressEvent(QMouseEvent* event)
{
    impl_->pickAt(this, event->pos());
}

void ColorSpectrum::mouseMoveEvent(QMouseEvent* event)
{
    impl_->pickAt(this, event->pos());
}

void ColorSpectrum::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const QRect r = contentsRect();
    QPainter painter(this);
    if (impl_->background) {
        if (impl_->cache.isNull() || impl_->cache.size() != r.size())
            impl_->cache = impl_->background->createBackground(r);
        // The image starts at the contents' corner: with a one-pixel frame, widget pixel 50 reads
        // image pixel 49.
        painter.drawPixmap(event->rect(), impl_->cache, event->rect().translated(-r.topLeft()));
    }
    const QPoint marker = markerPosition();
    painter.setPen(Qt::black);
    painter.fillRect(kHorizontalBar.translated(marker), Qt::black);
    painter.fillRect(kVerticalBar.translated(marker), Qt::black);
}

} // namespace Qvx
