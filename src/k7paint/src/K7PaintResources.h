#pragma once

namespace Qvx {

// Registers the executable module's built-in resources (the style sheet ":/style.qss", the splash images
// and the application icon). Idempotent.
void initK7PaintResources();

} // namespace Qvx
