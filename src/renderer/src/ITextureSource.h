#pragma once

#include <QSharedPointer>
#include <QSize>
#include <cstdint>
#include <vector>

// Callers of `texture` include "oglutils/src/OglTexture.h": this header stays free of GL headers, since the
// render service's result wrapper implements it and Qt's GL classes must not follow GL headers.
namespace Qvx::OglUtils {
struct OglTexture;
} // namespace Qvx::OglUtils

namespace Qvx {

// One texture of a delivery with its place in the output image, as GL name and description fields. An owned
// texture is deleted by whoever holds it: the source, or the caller once handed over.
struct PlacedTexture
{
    uint32_t name = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t internalFormat = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool owned = false;
};

// A texture the paint engine delivers (a render result, as the engine integration wraps it), as the viewport's
// texture groups see it: the renderer does not know the render service, so it takes engine results through this.
class ITextureSource
{
public:
    virtual ~ITextureSource() = default;

    // A delivery is there and has not been taken (consumed) yet.
    virtual bool hasNewTexture() const = 0;
    // Marks the delivery consumed: hasNewTexture answers false until the next one.
    virtual void markTaken() = 0;
    // The engine finished the result without a texture.
    virtual bool finishedWithoutTexture() const = 0;
    // Waits on the result's GPU fence and returns its texture, which stays the result's; name 0 when there is
    // none. Needs the consumer's GL context current.
    virtual OglUtils::OglTexture texture() const = 0;

    // What copies into sparse tiles need (SvtTextureUpdate). The size of the output the engine renders, invalid
    // when the source does not know it.
    virtual QSize outputSize() const { return QSize(-1, -1); }
    // Waits on the fence and hands the delivered textures over: the single texture when its name is not 0, else
    // each partial texture whose name is not 0, in delivery order. An owned texture leaves the source (its name
    // there becomes 0) and the caller deletes it; one the source does not own stays the source's and is only
    // lent. The default lends `texture()` at offset (0, 0).
    virtual std::vector<PlacedTexture> takeTextures();
    // Waits on the fence and deletes the delivered textures the source owns, leaving names 0 behind. The default
    // owns nothing.
    virtual void releaseTextures() { }
};

using TextureSourcePtr = QSharedPointer<ITextureSource>;

} // namespace Qvx
