/*
 * Paints a histogram from two cached images: the plot's fill with ticks and labels, and over it
 * the component columns. paintEvent rebuilds an image only when it is missing or has the wrong
 * size. Setters that change something, and the signals of the shared display options, go through
 * resetCache, which drops both images and schedules a repaint. Both layers map the options' value
 * range onto the same width, so ticks and columns line up.
 */
#include "views/src/HistogramView.h"

#include "views/src/HistogramDisplayOptions.h"

#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>

namespace Qvx {

namespace {

// Out of 70 pixels the labels take 14, when shown, and the top margin 10, which leaves 46 for the
// columns.
constexpr int kHeight = 70;
constexpr int kLabelStrip = 14;
constexpr int kTopMargin = 10;
constexpr float kTickStep = 0.25f;

QColor componentColour(int bitIndex)
{
    // Indexed by bit position; the mean and the sum share one grey.
    static const std::array<QColor, 5> colours { { QColor(188, 50, 50), QColor(50, 188, 50), QColor(66, 66, 190),
        QColor(Qt::darkGray), QColor(Qt::darkGray) } };
    return colours.at(size_t(std::min(std::max(bitIndex, 0), 4)));
}

// One component as vertical lines in a W x H image: each column takes the bins under it, interpolated between
// neighbours when bins are wider than a pixel, summed (and scaled down by the bins per pixel) otherwise.
// A maximum of 0 or less comes from a sparse span: every non-empty column is drawn at full height.
void drawComponent(QPainter& painter, const HistogramComponent& c, const HistogramDisplayOptions& options, int width,
    int height, int maximum)
{
    const int n = int(c.bins.size());
    // Also keeps the divisions below from dividing by a zero width or bin count.
    if (n == 0 || width <= 0 || height <= 0)
        return;
    const bool fullHeight = maximum <= 0;
    double vscale = fullHeight ? 0.0 : double(height) / double(maximum);
    const double valuePerPixel = double(options.rangeMax() - options.rangeMin()) / double(width);
    const double binsPerValue = double(n) / double(c.rangeMax - c.rangeMin);
    double start = double(options.rangeMin() - c.rangeMin) * binsPerValue;
    // Bins per pixel: 256 bins over 0 .. 1, shown over that same range, give 0.5 on 512 pixels
    // (interpolated) and 2 on 128 (summed).
    const double step = binsPerValue * valuePerPixel;
    const bool interpolating = step <= 1.0;
    // Interpolation compares pixel centres with bin centres, hence the two half shifts: at step
    // 0.5 the first column sits at -0.25 and takes 0.75 of bin 0. When summing, dividing the scale
    // by the step turns the sum into an average, so heights do not depend on the widget's width.
    if (interpolating)
        start += step * 0.5 - 0.5;
    else
        vscale /= step;
    // Positions outside the bins count as 0, so columns beyond the component's own range stay
    // blank.
    const auto bin = [&](long long k) { return (k >= 0 && k < n) ? double(c.bins[size_t(k)]) : 0.0; };
    for (int x = 0; x < width; ++x) {
        const double pos = x * step + start;
        const double fi = std::floor(pos);
        const auto i = static_cast<long long>(fi);
        const double f = pos - fi;
        // The share of the first bin right of pos. When summing with step 2.5 from position 2.5,
        // the column takes half of bin 2, all of bins 3 and 4, and nothing of bin 5. Since the
        // step is above 1 there, the first and last bin differ and none is counted twice.
        double sum = bin(i) * (1.0 - f);
        if (interpolating) {
            sum += bin(i + 1) * f;
        } else {
            const double end = pos + step;
            const double fj = std::floor(end);
            const auto j = static_cast<long long>(fj);
            // Reads the bins directly, so the limits are clamped to 0 .. n here.
            for (long long k = std::max(i + 1, 0ll); k < std::min(j, static_cast<long long>(n)); ++k)
                sum += double(c.bins[size_t(k)]);
            sum += bin(j) * (end - fj);
        }
        if (sum <= 0.0)
            continue;
        // y grows downwards: with height 46 and maximum 100, a sum of 50 starts at 23. A sum above
        // the maximum gives a negative top, which the painter clips at the image edge.
        const int top = fullHeight ? 0 : int(height - sum * vscale + 0.5);
        painter.drawLine(x, top, x, height);
    }
}

} // namespace

struct HistogramView::Impl_
{
    QSharedPointer<const Histogram> histogram;
    QSharedPointer<HistogramDisplayOptions> options;
    int flags = 0;
    int horizontalMargin = 0;
    // The components, the size of the image rectangle; null when stale.
    QImage cache;
    // The plot's fill, ticks and labels, the size of the drawn area; null when stale.
    QImage ticks;

    void drop()
    {
        cache = QImage();
        ticks = QImage();
    }

    QImage drawTicks(const QSize& area, int plotHeight) const
    {
        QImage image(area, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.fillRect(QRect(0, 0, area.width(), plotHeight), QColor(0, 0, 0, 60));
        painter.setPen(QColor(90, 90, 90));
        painter.setBrush(Qt::NoBrush);
        const double min = options->rangeMin();
        const double max = options->rangeMax();
        const double span = max - min;
        // Written as a negated comparison so that a NaN span is caught too; the image then has
        // only its fill.
        if (!(span > 0.0) || !std::isfinite(span))
            return image;
        const bool labels = (flags & ShowLabels) != 0;
        const auto tickX = [&](double v) { return int(area.width() * (v - min) / span); };
        const auto tick = [&](double v) {
            const int x = tickX(v);
            painter.drawLine(x, 0, x, plotHeight + 3);
            if (labels)
                painter.drawText(QPoint(x, area.height()), QString::number(v, 'g', 2));
        };
        // Ticks denser than the pixels would only redraw the same columns: the step then grows so that
        // consecutive ticks land at least a pixel apart, which bounds the work by the width for any range.
        const double pixelsPerTick = area.width() * double(kTickStep) / span;
        // At width 200 a span of 1 leaves 50 pixels per tick and keeps the step at 0.25. A span of
        // 200 leaves 0.25 pixels, so the step becomes 4 x 0.25 = 1, one pixel apart.
        const double step = pixelsPerTick >= 1.0 ? double(kTickStep) : std::ceil(1.0 / pixelsPerTick) * kTickStep;
        // Walks outwards from 0 in both directions until both ends are passed. This relies on the
        // range containing 0, which the options' setRange ensures; 0 itself is drawn once.
        for (double t = 0.0;; t += step) {
            const bool up = t <= max;
            const bool down = -t >= min;
            if (!up && !down)
                break;
            if (up)
                tick(t);
            if (down && t != 0.0)
                tick(-t);
        }
        return image;
    }

    QImage drawComponents(const QSize& size) const
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const int mask = options->component();
        // If red, green or blue is shown, the scale comes from all three, so switching from mask 7
        // to mask 1 does not change the height of the red columns.
        const int common = histogram->displayMaximum((mask & 7) != 0 ? 7 : mask);
        const bool perComponent = (flags & ScalePerComponent) != 0;
        const auto draw = [&](int bit) {
            const HistogramComponent& c = histogram->component(bit);
            painter.setPen(componentColour(histogramMaskIndex(bit)));
            drawComponent(painter, c, *options, size.width(), size.height(), perComponent ? c.displayMaximum : common);
        };
        const auto bits = histogramMaskBits(mask);
        // Several components are added up, so overlaps mix: red over green gives 238, 238, 100.
        // Mask 0 has no bits and takes the other branch, as component 0.
        if (bits.size() > 1) {
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
            for (int bit : bits)
                draw(bit);
        } else {
            draw(mask);
        }
        return image;
    }
};

HistogramView::HistogramView(QWidget* parent)
    : QFrame(parent)
    , impl_(std::make_unique<Impl_>())
{
    setFixedHeight(kHeight);
    // Goes through the setter to get the connections. As the setter ignores null, the options stay
    // non-null from here on, and the drawing code relies on that.
    setDisplayOptions(QSharedPointer<HistogramDisplayOptions>::create());
}

HistogramView::~HistogramView() = default;

void HistogramView::setHistogram(QSharedPointer<const Histogram> histogram)
{
    // Compares pointers, not counts, which is enough because a histogram does not change once
    // built.
    if (histogram == impl_->histogram)
        return;
    impl_->histogram = std::move(histogram);
    resetCache();
}

QSharedPointer<const Histogram> HistogramView::histogram() const
{
    return impl_->histogram;
}

void HistogramView::setDisplayOptions(QSharedPointer<HistogramDisplayOptions> options)
{
    if (!options || options == impl_->options)
        return;
    // The old options may live on in other widgets; left connected, their changes would keep
    // dropping this view's images.
    if (impl_->options)
        disconnect(impl_->options.data(), nullptr, this, nullptr);
    impl_->options = std::move(options);
    connect(impl_->options.data(), &HistogramDisplayOptions::componentChanged, this, &HistogramView::resetCache);
    connect(impl_->options.data(), &HistogramDisplayOptions::rangeChanged, this, &HistogramView::resetCache);
    resetCache();
}

QSharedPointer<HistogramDisplayOptions> HistogramView::displayOptions() const
{
    return impl_->options;
}

void HistogramView::setFlags(int flags)
{
    if (flags == impl_->flags)
        return;
    impl_->flags = flags;
    resetCache();
}

int HistogramView::flags() const
{
    return impl_->flags;
}

void HistogramView::setHorizontalMargin(int margin)
{
    if (margin == impl_->horizontalMargin)
        return;
    impl_->horizontalMargin = margin;
    resetCache();
}

int HistogramView::horizontalMargin() const
{
    return impl_->horizontalMargin;
}

void HistogramView::resetCache()
{
    impl_->drop();
    update();
}

void HistogramView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const int margin = impl_->horizontalMargin;
    // The margin is taken from both sides: a width of 200 with margin 10 leaves 180.
    const QRect area(margin, 0, width() - 2 * margin, height());
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const int strip = (impl_->flags & ShowLabels) != 0 ? kLabelStrip : 0;
    const QRect plot(area.left(), area.top(), area.width(), area.height() - strip);
    // The size test catches a resize, which does not have to drop the images itself.
    if (impl_->ticks.isNull() || impl_->ticks.size() != area.size())
        impl_->ticks = impl_->drawTicks(area.size(), plot.height());
    QPainter painter(this);
    painter.drawImage(area.topLeft(), impl_->ticks);
    if (!impl_->histogram)
        return;
    // Only the columns keep clear of the top margin; the fill and the ticks start at the upper
    // edge.
    const QRect image = plot.adjusted(0, kTopMargin, 0, 0);
    if (image.width() <= 0 || image.height() <= 0)
        return;
    if (impl_->cache.isNull() || impl_->cache.size() != image.size())
        impl_->cache = impl_->drawComponents(image.size());
    painter.drawImage(image.topLeft(), impl_->cache);
}

} // namespace Qvx
