#pragma once

// Small textures every renderer needs, made once and shared by all GL contexts of the application (they are
// in one share group): default channel textures, the dash pattern, uniform colours, and whatever other
// modules store under keys of their own.
//
// Threads: any thread with a GL context current may call these. The cache's one mutex is held for a whole
// lookup-or-create, GL work included, so a cached texture is made once. `findTexture` and `storeTexture` are
// two separate lock sessions: two threads that both miss build twice, and the later store wins.
// The cache registers its release with the OpenGL manager when one exists (released last-registered first at
// shutdown, with the destroying thread's context current); without a manager, `releaseTextureCache` does it.
#include "image/src/Surface.h"
#include "oglutils/src/OglTexture.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>
#include <array>
#include <cstdint>

namespace Qvx {
class ResourceImage;
}

namespace Qvx::OGLHelpers {

using SharedTextureHandle
    = OglUtils::OglSmartTexture<OglSmartCreationCheckedPolicy, OglUtils::OglSmartCopyDisabledPolicy>;
// Deletes its GL texture, in the context current on the releasing thread, when the last holder lets go.
// Null means "no texture".
using SharedTexture = QSharedPointer<SharedTextureHandle>;

// Red, green, blue, alpha.
using TextureColor = std::array<float, 4>;

struct TextureCache
{
    // Known but not kept alive: image resources at a size, and what other modules store.
    QHash<QByteArray, QWeakPointer<SharedTextureHandle>> weakTextures;
    // Kept until the cache is released: default textures, the dash pattern, uniform colours.
    QHash<QByteArray, SharedTexture> strongTextures;
    QMutex mutex;
};

// Makes the CPU image a shared texture is uploaded from.
class ITextureGenerator
{
public:
    // Empty when nothing could be made.
    virtual Image::Surface generate() = 0;
    virtual ~ITextureGenerator() = default;
};

// A 16 x 16 RGBA16 surface of one colour, each component clamped to [0, 1].
class UniformColorGenerator : public ITextureGenerator
{
public:
    explicit UniformColorGenerator(const TextureColor& c)
        : color(c)
    {
    }
    Image::Surface generate() override;

    TextureColor color;
};

// A copy of the image at `url`, read as a temporary image resource where an archive serves the URL, else
// straight from the Qt resources or the file system; empty when it cannot be read.
class FromImageGenerator : public ITextureGenerator
{
public:
    explicit FromImageGenerator(const QString& u)
        : url(u)
    {
    }
    Image::Surface generate() override;

    QString url;
};

// Default texture kinds: 0 flat normal (0.5, 0.5, 1, 1), 1 white, 2 opaque black, 3 transparent black, 4 mid
// grey, 5 the blue-noise image "qt:///bluenoise1D.png", 6 an empty 1024 x 1024 R8 texture with a full mip
// chain in immutable storage (sparse where the driver has sparse textures). Any other kind gives null, and
// so does an image that cannot be read.
SharedTexture defaultTexture(int kind);
// 1024 x 1 R8 with levels 0 to 10, each starting with dashes of four texels 0 then four texels 255.
SharedTexture dotsTexture();
// A 16 x 16 texture of the colour; `created`, when given, tells whether this call made it.
SharedTexture uniformColorTexture(const TextureColor& color, bool* created = nullptr);

// The image resource loaded at the largest size that fits (width, height) with its aspect ratio kept, as a
// texture held weakly under the image's version and the size; `created` tells whether this call made it.
// An image loaded at another size is loaded again at this one (its other users see the new size); a null
// image or one that cannot be loaded gives null.
SharedTexture resourceTexture(ResourceImage* image, int width, int height, bool* created = nullptr);

// Generic access for other modules: look up, build when null, then store (a weak entry, replacing an older
// one). A weak entry lives as long as someone holds its texture.
SharedTexture findTexture(const QByteArray& key);
void storeTexture(const QByteArray& key, const SharedTexture& texture);
inline SharedTexture findSharedTexture(const QByteArray& key)
{
    return findTexture(key);
}
inline void registerSharedTexture(const QByteArray& key, const SharedTexture& texture)
{
    storeTexture(key, texture);
}

// Uncached: a new 16 x 16 texture of the colour.
SharedTexture createUniformColorTexture(const TextureColor& color);
// Uncached: a new texture of the image at `url`, uploaded with the `Image::TextureFromSurfaceFlag`s given; null
// when the URL cannot be read as an image.
SharedTexture textureFromImageUrl(const QString& url, std::uint32_t flags);
inline SharedTexture loadImageTexture(const QString& url, std::uint32_t flags)
{
    return textureFromImageUrl(url, flags);
}

// The keys of the cached kinds: "DefaultTexture5", "DotsTexture", "UniformColor(1;0.5;0;1)", and an image's
// version bytes followed by width and height as two 32-bit integers in machine byte order.
QByteArray defaultTextureKey(int kind);
QByteArray uniformColorKey(const TextureColor& color);
QByteArray resourceTextureKey(const QByteArray& version, int width, int height);

// Drops both maps (textures nobody else holds are deleted now, with the current context) and forgets the
// cache; the next request makes a new one. The OpenGL manager runs it at shutdown.
void releaseTextureCache();

} // namespace Qvx::OGLHelpers
