#pragma once

#include "previews/src/IPreviewsEngine.h"
#include "previews/src/IResourcePreviewsEngine.h"

namespace Qvx {

// The base of an engine that previews resources.
class ResourcePreviewsEngine : public IPreviewsEngine, public IResourcePreviewsEngine
{
};

} // namespace Qvx
