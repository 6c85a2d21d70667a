#pragma once

#include "renderer/src/ITextureSource.h"
#include "renderservice/src/DirtyRegion.h"

#include <QMetaObject>
#include <cstdint>
#include <functional>
#include <vector>

class QObject;

namespace Qvx {

// A texture taken out of a result: the GL name and what the caller needs to use it.
struct EngineTexture
{
    uint32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t internalFormat = 0;
};

// One registered engine output as the integration and the render service see it. Owned through a
// RenderResultWrapper; deleting it unregisters the output from its engine. It holds GL textures and fences,
// so it is deleted only with the main GL context current.
//
// `id` and `textureBytes` are read on the engine thread while the output is being delivered; everything else
// is read on the main thread after the engine reported the output finished.
class IEngineResult
{
public:
    // Delivery status: nothing delivered, whole-texture output without a surface, whole texture delivered,
    // tiled surface with dirty rectangles delivered.
    enum Status
    {
        NothingDelivered = 1,
        NoSurface = 2,
        TextureDelivered = 3,
        TiledDelivered = 4,
    };

    virtual ~IEngineResult() = default;

    virtual uint64_t id() const = 0;
    virtual int status() const = 0;
    // The engine changed the result after it was delivered.
    virtual bool isDirty() const = 0;
    // Bytes of its single texture, or of every texture of its tiled list.
    virtual uint64_t textureBytes() const = 0;
    // Adds the dirty flag, box and rectangles of the last delivery to `region`.
    virtual void collectDirty(DirtyRegion& region) const = 0;
    // Waits on the result's fence and returns its texture, which stays the result's (id 0 when it has none).
    virtual EngineTexture texture() = 0;
    // Waits on the result's fence and hands its texture over to the caller, who then owns it; id 0 when the
    // result owns no texture (never delivered one, or it was taken already).
    virtual EngineTexture takeTexture() = 0;
    // Waits on the fence and hands over what a sparse tile copies: the single texture when its id is not 0, else
    // each texture of a tiled delivery whose id is not 0, oldest first, with its offset in the output. An owned
    // texture leaves the result (the caller deletes it); one the result does not own is lent. The default hands
    // over `takeTexture`.
    virtual std::vector<PlacedTexture> takeTextures()
    {
        const EngineTexture t = takeTexture();
        if (t.id == 0)
            return {};
        return { PlacedTexture { t.id, uint32_t(t.width), uint32_t(t.height), t.internalFormat, 0, 0, true } };
    }
    // Waits on the fence and deletes the delivered textures the result owns. The default leaves them to the
    // result, which deletes them with itself.
    virtual void releaseTextures() { }
    // Calls `onDirty` on `context`'s thread (the engine may report on its own) each time the engine finds the
    // delivered output out of date, until the connection or `context` goes. The default never reports and
    // gives an empty connection.
    virtual QMetaObject::Connection connectDirty(QObject* context, std::function<void()> onDirty)
    {
        (void)context;
        (void)onDirty;
        return {};
    }
};

} // namespace Qvx
