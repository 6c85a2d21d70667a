#pragma once

class QVBoxLayout;
class QWidget;

namespace Qvx {

// A vertical layout on `parent` (may be null) with no margins and the standard spacing of 10 pixels.
QVBoxLayout* createVBoxLayout(QWidget* parent);

// Removes the embossed shadow that some styles draw under disabled text: the Light role of the Disabled
// group becomes transparent in the widget's palette.
void clearDisabledLightBrush(QWidget* widget);
inline void hideDisabledTextShadow(QWidget* widget)
{
    clearDisabledLightBrush(widget);
}

} // namespace Qvx
