#pragma once

#include "k7widgets/src/StylableWidget.h"

namespace Qvx {

// The overlay of a layer row's thumbnail button: the style sheet sizes it over the button and colours it while
// hovered (selector Qvx--HoverWidget). No behaviour of its own. GUI thread only.
class HoverWidget : public Style::StylableWidget
{
    Q_OBJECT

public:
    using StylableWidget::StylableWidget;
};

} // namespace Qvx
