#pragma once

namespace Qvx::OglUtils {
class OglTexturePool;
}

namespace Qvx::PaintEngine {

class EngineStampDrawing;
class EngineStampPagePools;

// What the engine's GL toolbox needs of the back end's resource set that owns it: the texture pool of the
// engine's context, from which every texture of the engine comes and to which it goes back. Brush actions
// reach the engine's stamp store and stamp drawing through it while their stamps render; an owner without
// them answers null.
class EngineResourceOwner
{
public:
    virtual ~EngineResourceOwner() = default;
    virtual OglUtils::OglTexturePool& texturePool() = 0;
    virtual EngineStampPagePools* stampPagePools() { return nullptr; }
    virtual EngineStampDrawing* stampDrawing() { return nullptr; }
};

} // namespace Qvx::PaintEngine
