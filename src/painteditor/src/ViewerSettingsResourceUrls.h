#pragma once

// The resource URLs stored in display settings, converted in place when settings are read from a project and
// before they are written to one. Runs on the caller's thread; changes records directly, with no undo command
// and no change notification.

#include "data/src/Object.h"
#include "paintdata/src/PaintDataResourceUrls.h"

namespace Qvx {

// Makes root's context the converter's source context, then converts, per shader instance of the material
// mode, its "shaderUrl" and the "value" of each of its URL tweaks in list order, then the material's
// "cubemapUrl". The custom mesh-map URL ("resourceImageUrl") is kept exactly as the user chose it.
// DataException "Null object access is invalid." for a null root, "Bad typed access : invalid type" for a root
// that is no display-settings record; nothing is converted then. A converter's exception reaches the caller.
// (Qvx::PaintData::convertResourceUrls walks paint documents; call this one qualified.)
void convertResourceUrls(Object root, PaintData::ResourceUrlConverter& converter);

// The name the viewer settings document uses.
inline void walkViewerSettingsUrls(const Object& root, PaintData::ResourceUrlConverter& converter)
{
    Qvx::convertResourceUrls(root, converter);
}

} // namespace Qvx
