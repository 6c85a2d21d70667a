#pragma once

namespace Qvx {

// Maps a channel between the value its owner stores and the value laid out along a colour slider or spectrum
// and painted there, so that a linear-light value is shown on the sRGB scale. Delegates are shared between
// widgets through QSharedPointer and hold no state. GUI thread only.
class ScaleDelegate
{
public:
    virtual ~ScaleDelegate() = default;
    // Display to stored.
    virtual float fromDisplay(float x) const = 0;
    // Stored to display.
    virtual float toDisplay(float x) const = 0;
};

class PassThroughDelegate : public ScaleDelegate
{
public:
    float fromDisplay(float x) const override { return x; }
    float toDisplay(float x) const override { return x; }
};

// A linear-light channel shown sRGB-encoded; the sign is kept, so signed ranges mirror about 0.
class LinearScaleDelegate : public ScaleDelegate
{
public:
    float fromDisplay(float x) const override;
    float toDisplay(float x) const override;
};

// Saturation of a linear-light colour: s shows at 1 - linearToSRgb(1 - s), which is where the saturation of
// its sRGB encoding lies.
class SLinearScaleDelegate : public ScaleDelegate
{
public:
    float fromDisplay(float x) const override;
    float toDisplay(float x) const override;
};

} // namespace Qvx
