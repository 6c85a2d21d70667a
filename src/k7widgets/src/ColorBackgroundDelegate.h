#pragma once

#include "k7widgets/src/ColorTypes.h"

#include <QImage>
#include <QPixmap>
#include <QRect>

namespace Qvx {

// What a colour slider's track shows. The owner writes the fields (the display form of its current colour and
// whether the track follows it) before the slider repaints; the slider only asks for images. GUI thread only.
class SliderBgDelegate
{
public:
    virtual ~SliderBgDelegate() = default;
    // The track image for a track of `rect`'s size, orientation and stored range.
    virtual QImage createBackground(const QRect& rect, bool vertical, float min, float max) const = 0;

    Rgb rgb = Rgb::Zero();
    Rgb hsv = Rgb::Zero();
    bool dynamic = false;
};

// The same for the background of a colour spectrum.
class SpectrumBgDelegate
{
public:
    virtual ~SpectrumBgDelegate() = default;
    virtual QPixmap createBackground(const QRect& rect) const = 0;

    Rgb rgb = Rgb::Zero();
    Rgb hsv = Rgb::Zero();
    bool dynamic = false;
};

} // namespace Qvx
