#pragma once

#include "k7widgets/src/ColorBackgroundDelegate.h"

#include <QColor>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <vector>

namespace Qvx {

// The generators of the colour editor's ramps. Each takes its companion channels from a delegate (the current
// colour when the delegate is dynamic, fixed ones otherwise) and gives, for a ramp parameter t in 0..1, the
// colour's 32-bit value as QColor::rgb() gives it, so ramps are quantised to 8 bits per channel exactly as the
// per-pixel QColor would be. Companions outside 0..1 (a colour given from outside) are clamped, since QColor
// refuses them.
namespace detail {
inline float unit(float x)
{
    return x > 0.0f ? std::min(x, 1.0f) : 0.0f;
}
inline QRgb rgbColor(float r, float g, float b)
{
    QColor c;
    c.setRgbF(unit(r), unit(g), unit(b));
    return c.rgb();
}
inline QRgb hsvColor(float h, float s, float v)
{
    QColor c;
    c.setHsvF(unit(h), unit(s), unit(v));
    return c.rgb();
}

// Runs row(line, i) for every row of the image; above 64k pixels in bands of 32 rows on the global pool, each
// pixel still computed alone, so the image is the same either way. The pixels are reached through one bits()
// taken here: scanLine() would detach from several threads at once.
template <typename Row> void fillRows(QImage& image, const Row& row)
{
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int height = image.height();
    const auto band = [&](int first) {
        for (int i = first; i < std::min(first + 32, height); ++i)
            row(reinterpret_cast<QRgb*>(bits + stride * i), i);
    };
    if (static_cast<qint64>(image.width()) * height < 65536) {
        band(0);
        for (int first = 32; first < height; first += 32)
            band(first);
        return;
    }
    std::vector<int> bands;
    for (int first = 0; first < height; first += 32)
        bands.push_back(first);
    QtConcurrent::blockingMap(bands, band);
}
} // namespace detail

struct RGenerator
{
    explicit RGenerator(const SliderBgDelegate& d)
        : g(d.dynamic ? d.rgb.y() : 0.0f)
        , b(d.dynamic ? d.rgb.z() : 0.0f)
    {
    }
    QRgb operator()(float t) const { return detail::rgbColor(t, g, b); }
    float g, b;
};

struct GGenerator
{
    explicit GGenerator(const SliderBgDelegate& d)
        : r(d.dynamic ? d.rgb.x() : 0.0f)
        , b(d.dynamic ? d.rgb.z() : 0.0f)
    {
    }
    QRgb operator()(float t) const { return detail::rgbColor(r, t, b); }
    float r, b;
};

struct BGenerator
{
    explicit BGenerator(const SliderBgDelegate& d)
        : r(d.dynamic ? d.rgb.x() : 0.0f)
        , g(d.dynamic ? d.rgb.y() : 0.0f)
    {
    }
    QRgb operator()(float t) const { return detail::rgbColor(r, g, t); }
    float r, g;
};

// Without the current colour the hue ramp shows fully saturated hues at value 0.8.
struct HGenerator
{
    explicit HGenerator(const SliderBgDelegate& d)
        : s(d.dynamic ? d.hsv.y() : 1.0f)
        , v(d.dynamic ? d.hsv.z() : 0.8f)
    {
    }
    QRgb operator()(float t) const { return detail::hsvColor(t, s, v); }
    float s, v;
};

struct SGenerator
{
    explicit SGenerator(const SliderBgDelegate& d)
        : h(d.hsv.x())
        , v(d.dynamic ? d.hsv.z() : 0.8f)
    {
    }
    QRgb operator()(float t) const { return detail::hsvColor(h, t, v); }
    float h, v;
};

// Without the current colour the value ramp runs from black to white.
struct VGenerator
{
    explicit VGenerator(const SliderBgDelegate& d)
        : h(d.dynamic ? d.hsv.x() : 0.0f)
        , s(d.dynamic ? d.hsv.y() : 0.0f)
    {
    }
    QRgb operator()(float t) const { return detail::hsvColor(h, s, t); }
    float h, s;
};

// Saturation to the right, value upward, at the delegate's hue whether dynamic or not.
struct SVGenerator
{
    explicit SVGenerator(const SpectrumBgDelegate& d)
        : h(d.hsv.x())
    {
    }
    QRgb operator()(float x, float y) const { return detail::hsvColor(h, x, y); }
    float h;
};

// A track of one generator: along a vertical track row i gives t = 1 - i / height (the top row is 1), along a
// horizontal one column j gives t = j / width; the other axis repeats the colour.
template <typename Generator> class SliderBgDelegateT : public SliderBgDelegate
{
public:
    QImage createBackground(const QRect& rect, bool vertical, float, float) const override
    {
        QImage image(rect.width(), rect.height(), QImage::Format_RGB32);
        if (image.isNull())
            return image;
        const Generator generator(*this);
        const int w = image.width();
        const int h = image.height();
        if (vertical) {
            const float step = 1.0f / static_cast<float>(h);
            for (int i = 0; i < h; ++i) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(i));
                std::fill(line, line + w, generator(1.0f - static_cast<float>(i) * step));
            }
        } else {
            const float step = 1.0f / static_cast<float>(w);
            auto* first = reinterpret_cast<QRgb*>(image.scanLine(0));
            for (int j = 0; j < w; ++j)
                first[j] = generator(static_cast<float>(j) * step);
            for (int i = 1; i < h; ++i)
                std::copy(first, first + w, reinterpret_cast<QRgb*>(image.scanLine(i)));
        }
        return image;
    }
};

// A spectrum of one two-parameter generator: pixel (column j, row i) is (j / width, 1 - i / height).
template <typename Generator> class SpectrumBgDelegateT : public SpectrumBgDelegate
{
public:
    QPixmap createBackground(const QRect& rect) const override
    {
        QImage image(rect.width(), rect.height(), QImage::Format_RGB32);
        if (image.isNull())
            return QPixmap();
        const Generator generator(*this);
        const int width = image.width();
        const float xStep = 1.0f / static_cast<float>(width);
        const float yStep = 1.0f / static_cast<float>(image.height());
        detail::fillRows(image, [&](QRgb* line, int i) {
            const float y = 1.0f - static_cast<float>(i) * yStep;
            for (int j = 0; j < width; ++j)
                line[j] = generator(static_cast<float>(j) * xStep, y);
        });
        return QPixmap::fromImage(image);
    }
};

} // namespace Qvx
