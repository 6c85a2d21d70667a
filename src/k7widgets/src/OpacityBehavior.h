#pragma once

class QWidget;

namespace Qvx::Style {

// The opacity a widget with this behaviour is drawn with while it is disabled.
constexpr double kDisabledOpacity = 0.3;

// Gives `widget` an opacity effect of kDisabledOpacity that is active exactly while the widget is
// disabled, so disabled tool buttons fade instead of turning grey, and marks it with the style property
// "overrideDisable". The effect belongs to the widget. A widget that already has a graphics effect is left
// untouched. GUI thread only.
void installOpacityBehavior(QWidget* widget);

} // namespace Qvx::Style
