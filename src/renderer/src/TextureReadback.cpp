/*
 * Copies level 0 of a texture into memory the caller provides, by one of two routes chosen from
 * the kind of texture. A sparse tile goes through a fetch request to its pool and a wait; a plain
 * GL texture is read directly by name or through a temporary binding. Both public functions share
 * the same template and differ in the container they size and fill.
 */
#include "renderer/src/TextureReadback.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/PixelStoreGuard.h"
#include "svt/src/SVTAsyncLevelFetcher.h"
#include "svt/src/SVTPool.h"

namespace Qvx {

namespace {

// Unbinds GL_TEXTURE_2D of unit 0 on every exit.
struct UnitZeroBinding
{
    explicit UnitZeroBinding(GLuint name)
    {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    // Works on the active unit, so unit 0 must still be active here; texture 0 is bound, not the
    // one bound before.
    ~UnitZeroBinding() { glBindTexture(GL_TEXTURE_2D, 0); }
    UnitZeroBinding(const UnitZeroBinding&) = delete;
    UnitZeroBinding& operator=(const UnitZeroBinding&) = delete;
};

// `resize` gives the destination of `size` bytes.
template <typename Resize>
OglUtils::OglTextureDesc read(const TextureReference& texture, OglUtils::OglContextData& context, Resize resize)
{
    // The byte count is known only once the description is resolved, so the destination is asked
    // for through a callback and not passed in.
    if (const auto* tile = std::get_if<TexturesGroup::SvtTile>(&texture.value)) {
        const OglUtils::OglTextureDesc desc = texture.desc();
        void* data = resize(size_t(OglUtils::textureByteSize(desc)));
        SVT::SVTAsyncLevelFetcher fetcher;
        // The request holds the raw destination pointer, so the buffer must not be resized or
        // freed until the fetcher has finished.
        fetcher.addRequest({ tile->textureId, tile->tileKey, 0, desc, OglUtils::rowSize(desc), data });
        tile->pool->fetchLevel(context, fetcher);
        // The fetcher is asked again after each wait, because a wait that returns is not taken as
        // proof that this request is done.
        while (!fetcher.isFinished())
            tile->pool->waitUntilReady();
        return desc;
    }
    const OglUtils::OglTexture& gl = std::get<TexturesGroup::GlTexture>(texture.value);
    const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(gl.desc.internalFormat);
    const GLenum format = OglUtils::pixelFormat(info);
    const size_t size = size_t(OglUtils::textureByteSize(gl.desc));
    void* data = resize(size);
    // The destination holds rows end to end: no padding to the pack alignment, nothing into a bound pack buffer.
    const OglUtils::PixelStoreGuard tight(OglUtils::PixelStoreGuard::Pack, 1, 0);
    // The direct call takes the texture name and the buffer size and leaves the bindings alone;
    // the older one reads whatever is bound.
    if (OglUtils::glCapabilities().directStateAccess) {
        glGetTextureImage(gl.id, 0, format, info.type, GLsizei(size), data);
    } else {
        const UnitZeroBinding binding(gl.id);
        glGetTexImage(GL_TEXTURE_2D, 0, format, info.type, data);
    }
    return gl.desc;
}

} // namespace

TextureReadResult readTexture(const TextureReference& texture, OglUtils::OglContextData& context)
{
    TextureReadResult result;
    result.desc = read(texture, context, [&](size_t size) {
        // Left uninitialised because the read that follows fills it.
        result.texels = QByteArray(int(size), Qt::Uninitialized);
        return static_cast<void*>(result.texels.data());
    });
    return result;
}

OglUtils::OglTextureDesc readTextureInto(
    const TextureReference& texture, OglUtils::OglContextData& context, std::vector<uint8_t>* texels)
{
    return read(texture, context, [&](size_t size) {
        texels->resize(size);
        return static_cast<void*>(texels->data());
    });
}

} // namespace Qvx
