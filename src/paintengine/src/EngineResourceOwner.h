#pragma once

namespace Qvx::OglUtils {
class OglTexturePool;
}

namespace Qvx::PaintEngine {

// What the engine's GL toolbox needs of the back end's resource set that owns it: the texture pool of the
// engine's context, from which every texture of the engine comes and to which it goes back.
class EngineResourceOwner
{
public:
    virtual ~EngineResourceOwner() = default;
    virtual OglUtils::OglTexturePool& texturePool() = 0;
};

} // namespace Qvx::PaintEngine
