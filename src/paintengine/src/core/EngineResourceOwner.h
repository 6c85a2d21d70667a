#pragma once

namespace Qvx::OglUtils {
class OglTexturePool;
}

namespace Qvx::PaintEngine {

class EngineFrameContext;
class EngineStampDrawing;
class EngineStampPagePools;

// What the engine's GL toolbox needs of the back end's resource set that owns it: the texture pool of the
// engine's context, from which every texture of the engine comes and to which it goes back. Brush actions
// reach the engine's stamp store, its stamp drawing and the frame being rendered through it while they
// render; an owner without them answers null.
class EngineResourceOwner
{
public:
    virtual ~EngineResourceOwner() = default;
    virtual OglUtils::OglTexturePool& texturePool() = 0;
    virtual EngineStampPagePools* stampPagePools() { return nullptr; }
    virtual EngineStampDrawing* stampDrawing() { return nullptr; }
    virtual EngineFrameContext* currentFrame() { return nullptr; }
};

} // namespace Qvx::PaintEngine
