#include "baking/src/ColorGenerator.h"

#include <cmath>

namespace Qvx::Baking {

HSLColorGenerator::HSLColorGenerator(int count, float hue, float saturation, float lightness, int flags)
    : step_(1.0f / float(count))
    , hue_(hue)
    , saturation_(saturation)
    , lightness_(lightness)
    , flags_(flags)
{
}

QColor HSLColorGenerator::next()
{
    const bool valid
        = hue_ >= 0 && hue_ <= 1 && saturation_ >= 0 && saturation_ <= 1 && lightness_ >= 0 && lightness_ <= 1;
    // Out-of-range components make an invalid colour (Qt would also print a warning for each).
    const QColor color = valid ? QColor::fromHslF(qreal(hue_), qreal(saturation_), qreal(lightness_), 1.0) : QColor();
    if (flags_ & 1)
        hue_ += step_;
    if (flags_ & 2)
        saturation_ += step_;
    if (flags_ & 4)
        lightness_ += step_;
    return color;
}

RandomColorGenerator::RandomColorGenerator(unsigned int seed)
    : random_(seed)
{
}

QColor RandomColorGenerator::next()
{
    // Draws of 15 bits, as the channel arithmetic expects, keep each channel in 0..255.
    auto channel = [this] { return int(std::floor(double(random_.generate() & 0x7FFF) / 32767.0 * 255.0 + 0.5)); };
    const int blue = channel();
    const int green = channel();
    const int red = channel();
    return QColor(red, green, blue, 255);
}

} // namespace Qvx::Baking
