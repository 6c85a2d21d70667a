#pragma once

namespace Qvx {

// Registers the widget library's images ("ImagesGUI/..." under ":/", which the style search path reaches).
// Any number of calls; the first one registers.
void initWidgetResources();

} // namespace Qvx
