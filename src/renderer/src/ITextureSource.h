#pragma once

#include <QSharedPointer>

// Callers of `texture` include "oglutils/src/OglTexture.h": this header stays free of GL headers, since the
// render service's result wrapper implements it and Qt's GL classes must not follow GL headers.
namespace Qvx::OglUtils {
struct OglTexture;
} // namespace Qvx::OglUtils

namespace Qvx {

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
};

using TextureSourcePtr = QSharedPointer<ITextureSource>;

} // namespace Qvx
