#pragma once

#include "resources/src/WeakRef.h"

#include <map>

namespace Qvx {

class AbstractResource;
class ResourceScene;

// A preview mesh: its scene (weakly held, so an unload elsewhere is seen) and its baked maps by mesh-map usage.
// A value; copies share nothing but the resources they point at.
struct PreviewMesh
{
    WeakRef<ResourceScene> scene;
    std::map<int, AbstractResource*> meshMaps;
};

} // namespace Qvx
