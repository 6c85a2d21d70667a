/*
 * Stores colour channels as plain floats and converts them to and from text and between linear and
 * sRGB encoding. The conversions work on copies, and parsing replaces the stored channels only
 * after the whole text has been read.
 */
#include "iray/src/MDLColor.h"

#include "iray/src/FileUtils.h"
#include "iray/src/MdlValueText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Qvx {
namespace IRay {

namespace {

// The exponent is 1/2.4. For example, 0.5 becomes about 0.735. Negative input takes the linear
// branch, so `pow` gets no negative base.
float linearToSRGB(float x)
{
    return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 0.41666666f) - 0.055f;
}

// The inverse curve: 0.5 becomes about 0.214.
float sRGBToLinear(float x)
{
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

std::vector<float> converted(std::vector<float> channels, float (*convert)(float))
{
    // Stops after three channels so that alpha stays as it is; shorter lists are converted whole.
    const std::size_t count = std::min<std::size_t>(3, channels.size());
    for (std::size_t i = 0; i < count; ++i)
        channels[i] = convert(channels[i]);
    return channels;
}

std::string fixed(float channel)
{
    // Room enough: the largest finite float needs 39 digits, a sign, a point and six decimals, 47
    // characters in all.
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(channel));
    return text;
}

} // namespace

MDLColor::MDLColor(std::shared_ptr<Type> type, std::vector<float> channels)
    : Data(std::move(type))
    , channels_(std::move(channels))
{
}

const std::vector<float>& MDLColor::channels() const
{
    return channels_;
}

void MDLColor::setChannels(std::vector<float> channels)
{
    channels_ = std::move(channels);
}

std::vector<float> MDLColor::toSRGB() const
{
    return converted(channels_, linearToSRGB);
}

std::vector<float> MDLColor::toLinear() const
{
    return converted(channels_, sRGBToLinear);
}

// A fourth channel is dropped, so a four-part text no longer fits afterwards.
void MDLColor::reset()
{
    channels_.assign(3, 0.0f);
}

std::string MDLColor::toString() const
{
    std::string text;
    for (std::size_t i = 0; i < channels_.size(); ++i)
        text += (i == 0 ? "" : ";") + fixed(channels_[i]);
    return text;
}

bool MDLColor::fromString(const std::string& text)
{
    const std::vector<std::string> parts = splitString(text, ';', false);
    // The current channel count decides what is accepted: a three-channel colour refuses
    // "1;0;0;1".
    if (parts.size() != channels_.size())
        return false;
    std::vector<float> channels(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!detail::parseNumber(parts[i], channels[i]))
            return false;
    channels_ = std::move(channels);
    return true;
}

Data::SPtr MDLColor::clone() const
{
    return std::make_shared<MDLColor>(type(), channels_);
}

} // namespace IRay
} // namespace Qvx
