#pragma once

#include "previews/src/IObjectPreviewsEngine.h"
#include "previews/src/IPreviewsEngine.h"

namespace Qvx {

// The base of an engine that previews document objects.
class ObjectPreviewsEngine : public IPreviewsEngine, public IObjectPreviewsEngine
{
};

} // namespace Qvx
