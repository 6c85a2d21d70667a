/*
 * Defines the log channels of the viewport editors; the projection editor logs refused scales to
 * the first.
 */
#include "viewporteditors/src/ViewportEditorsChannels.h"

namespace Qvx {
namespace ViewportEditorsChannel {

const LogChannel FillTransform = QStringLiteral("Fill Projection Transform");
const LogChannel Renderables = QStringLiteral("Viewport Editor Renderables");

} // namespace ViewportEditorsChannel
} // namespace Qvx
