#pragma once

#include "previews/src/IObjectPreviewsEngine.h"
#include "previews/src/IPreviewsEngine.h"
#include "previews/src/IResourcePreviewsEngine.h"

namespace Qvx {

// The base of an engine that previews both a kind of document object and a kind of resource.
class MixedPreviewsEngine : public IPreviewsEngine, public IObjectPreviewsEngine, public IResourcePreviewsEngine
{
};

} // namespace Qvx
