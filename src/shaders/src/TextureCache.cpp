/*
 * Hands out shared GL textures from one process-wide cache and builds the ones that are missing. A
 * cached request locks the cache's mutex, forms a byte key and looks in the weak map, then the
 * strong one; on a miss the building calls create the texture, often by uploading a CPU surface
 * from a generator, and record it before the mutex is released. Built-in textures are held
 * strongly, while image resources and textures stored by key live only as long as somebody holds
 * them. The uncached calls share the generators and the upload step but leave the cache alone. A
 * failure travels as an empty surface, then as a null texture.
 */
#include "shaders/src/TextureCache.h"

#include "image/src/QImageConversion.h"
#include "oglutils/src/GlslPreprocessor.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceUrl.h"
#include "shaders/src/ShaderResources.h"

#include <QImage>
#include <QMutexLocker>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace Qvx::OGLHelpers {

namespace detail {

// Guards the `cache` pointer itself; the maps inside the cache have their own mutex.
QMutex cacheCreationMutex;
TextureCache* cache = nullptr;

// Makes the cache on first use, and again on the first use after a release, registering the
// cleanup each time. The lock covers only the creation: callers go on using the reference after it
// is dropped, so `releaseTextureCache` must not run while another call is still working with the
// cache.
TextureCache& textureCache()
{
    QMutexLocker lock(&cacheCreationMutex);
    if (!cache) {
        cache = new TextureCache;
        if (QGLManager_* manager = QGLManager_::instance())
            manager->addCleanupFunction(&releaseTextureCache);
    }
    return *cache;
}

// Weak entries first: a texture whose last holder is releasing it right now counts as gone.
SharedTexture lookup(TextureCache& c, const QByteArray& key)
{
    const auto weak = c.weakTextures.constFind(key);
    // The caller must hold `c.mutex`. Taking a strong reference tests and pins the texture in one
    // step, so it cannot be deleted between the check and the return. An expired entry falls
    // through to the strong map.
    if (weak != c.weakTextures.constEnd()) {
        if (SharedTexture alive = weak->toStrongRef())
            return alive;
    }
    // An unknown key yields a null pointer, so it looks the same as a stored null entry.
    return c.strongTextures.value(key);
}

// Turns GL name 0 into a null pointer, so that callers need to test only the pointer.
SharedTexture wrap(const OglUtils::OglTexture& texture)
{
    if (texture.id == 0)
        return SharedTexture();
    return SharedTexture::create(texture);
}

SharedTexture upload(ITextureGenerator& generator, std::uint32_t flags)
{
    const Image::Surface surface = generator.generate();
    if (surface.isEmpty())
        return SharedTexture();
    return wrap(Image::textureFromSurface(surface, flags));
}

// Sixteen-bit grey images keep their depth; everything else goes through the 8-bit conversions.
Image::Surface surfaceFromImage(const QImage& image)
{
    if (image.format() != QImage::Format_Grayscale16)
        return Image::surfaceFromQImage(image);
    Image::Surface surface
        = Image::Surface::allocate(Image::SurfaceDescriptor(image.width(), image.height(), Image::LUM16));
    if (surface.isEmpty())
        return surface;
    // Copied row by row because the two sides may pad their rows differently: QImage aligns
    // scanlines to four bytes, so a row of 3 sixteen-bit pixels takes 8 bytes there, not 6.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(surface.row(y), image.constScanLine(y), size_t(surface.rowSize()));
    return surface;
}

Image::Surface readImage(const QString& url)
{
    const std::optional<QByteArray> bytes = readUrlBytes(QUrl(url));
    if (!bytes || bytes->isEmpty())
        return Image::Surface();
    // No format is passed, so Qt detects it from the data and not from the extension in the URL.
    const QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        return Image::Surface();
    return surfaceFromImage(image);
}

SharedTexture makeDefaultTexture(int kind)
{
    // The position in this table is the kind number, so reordering the rows changes what callers
    // get.
    static const TextureColor colors[] = {
        { 0.5f, 0.5f, 1.f, 1.f },
        { 1.f, 1.f, 1.f, 1.f },
        { 0.f, 0.f, 0.f, 1.f },
        { 0.f, 0.f, 0.f, 0.f },
        { 0.5f, 0.5f, 0.5f, 1.f },
    };
    if (kind >= 0 && kind <= 4) {
        UniformColorGenerator generator(colors[kind]);
        return upload(generator, 0);
    }
    if (kind == 5) {
        initShaderResources();
        FromImageGenerator generator(QStringLiteral("qt:///bluenoise1D.png"));
        return upload(generator, 0);
    }
    if (kind == 6) {
        // Storage only: nothing is uploaded and, when sparse, no page is committed.
        OglUtils::OglTextureDesc desc;
        desc.width = 1024;
        desc.height = 1024;
        desc.internalFormat = GL_R8;
        desc.flags = OglUtils::OglTextureDesc::Mipmaps | OglUtils::OglTextureDesc::Immutable;
        if (OglUtils::glCapabilities().sparseTexture)
            desc.flags |= OglUtils::OglTextureDesc::Sparse;
        return SharedTexture::create(SharedTextureHandle::create(desc));
    }
    return SharedTexture();
}

} // namespace detail

Image::Surface UniformColorGenerator::generate()
{
    Image::SurfaceDescriptor descriptor(16, 16, Image::RGBA16);
    // 16 pixels of 8 bytes (four 16-bit channels) make a 128-byte row; the 8-byte steps in the
    // fill loop rely on the same pixel size.
    descriptor.pitch = 128;
    descriptor.colorSpace = Image::ColorSpace(1);
    descriptor.flags = 1;
    Image::Surface surface = Image::Surface::allocate(descriptor);
    if (surface.isEmpty())
        return surface;
    std::uint16_t pixel[4];
    // Clamping comes first so that the conversion cannot leave the 16-bit range; adding 0.5 rounds
    // to nearest. For example 0.5 gives 32767.5 + 0.5 = 32768, and 1 gives 65535.5, cut to 65535.
    for (int c = 0; c < 4; ++c)
        pixel[c] = std::uint16_t(std::clamp(color[size_t(c)], 0.f, 1.f) * 65535.f + 0.5f);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            std::memcpy(surface.row(y) + x * 8, pixel, 8);
    return surface;
}

Image::Surface FromImageGenerator::generate()
{
    const QUrl location(url);
    if (!ResourceUrl(location, nullptr).archive())
        return detail::readImage(url); // nothing mounted serves it: Qt resources and files are still read
    const std::unique_ptr<ResourceImage> image(ResourceImage::createFromUrl(QString(), location, nullptr));
    if (!image)
        return Image::Surface();
    // Declared after `image`, so it is destroyed first and the lock is released while the resource
    // still exists.
    const ResourceLockGuard lock(ResourceLockGuard::Read, image.get());
    const Image::Surface* source = image->surface();
    if (!lock.isLocked() || !source || source->isEmpty())
        return Image::Surface();
    // The source surface belongs to the temporary resource, which dies on return, so the pixels
    // have to be copied out under the read lock.
    Image::Surface copy = Image::Surface::allocate(source->descriptor(), 64);
    if (copy.hasData())
        source->copyTo(copy);
    return copy;
}

QByteArray defaultTextureKey(int kind)
{
    return QByteArrayLiteral("DefaultTexture") + QByteArray::number(kind);
}

QByteArray resourceTextureKey(const QByteArray& version, int width, int height)
{
    // The size is appended as 8 raw bytes, with the length given explicitly because they usually
    // contain zeros: 256 x 128 on a little-endian machine adds 00 01 00 00 80 00 00 00.
    const std::int32_t size[2] = { std::int32_t(width), std::int32_t(height) };
    return version + QByteArray(reinterpret_cast<const char*>(size), sizeof(size));
}

// Six significant digits decide which colours share a texture: 0.5 and 0.5000001 both print as
// "0.5". For components in [0, 1] that is finer than the 1/65535 step of the surface.
QByteArray uniformColorKey(const TextureColor& color)
{
    QByteArray key = QByteArrayLiteral("UniformColor(");
    for (size_t c = 0; c < 4; ++c) {
        if (c)
            key += ';';
        key += QByteArray::number(color[c], 'g', 6);
    }
    return key + ')';
}

SharedTexture defaultTexture(int kind)
{
    TextureCache& cache = detail::textureCache();
    // This mutex is not recursive, so nothing called while it is held may go back through a public
    // function that locks the cache. That is why the helpers in `detail` do not lock it
    // themselves.
    QMutexLocker lock(&cache.mutex);
    const QByteArray key = defaultTextureKey(kind);
    if (SharedTexture found = detail::lookup(cache, key))
        return found;
    // A null result is kept too; the next request tries again, since a null entry is not found.
    SharedTexture texture = detail::makeDefaultTexture(kind);
    cache.strongTextures.insert(key, texture);
    return texture;
}

SharedTexture dotsTexture()
{
    TextureCache& cache = detail::textureCache();
    QMutexLocker lock(&cache.mutex);
    const QByteArray key = QByteArrayLiteral("DotsTexture");
    if (SharedTexture found = detail::lookup(cache, key))
        return found;

    // The storage is not requested as immutable, because the loop below specifies every level
    // again with glTexImage2D.
    OglUtils::OglTextureDesc desc;
    desc.width = 1024;
    desc.height = 1;
    desc.internalFormat = GL_R8;
    SharedTexture texture = SharedTexture::create(SharedTextureHandle::create(desc));
    QByteArray pattern(1024, '\0');
    // Bit 2 of the index switches every four texels: 0 to 3 are 0, 4 to 7 are 255, 8 to 11 are 0
    // again.
    for (int i = 0; i < pattern.size(); ++i)
        pattern[i] = (i & 4) ? char(255) : char(0);
    glBindTexture(GL_TEXTURE_2D, texture->id());
    // Level 10 is the last one, since 1024 >> 10 is 1; the limit must match the loop for the mip
    // chain to be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 10);
    GLint unpackAlignment = 4;
    // Unpack alignment is context state shared with other uploads, so the old value is read here
    // and put back after the loop.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Every level takes the start of the same pattern, so dashes stay four texels long at every level.
    for (int level = 0; level <= 10; ++level)
        glTexImage2D(GL_TEXTURE_2D, level, GL_R8, 1024 >> level, 1, 0, GL_RED, GL_UNSIGNED_BYTE, pattern.constData());
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    cache.strongTextures.insert(key, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

SharedTexture uniformColorTexture(const TextureColor& color, bool* created)
{
    if (created)
        *created = false;
    TextureCache& cache = detail::textureCache();
    QMutexLocker lock(&cache.mutex);
    const QByteArray key = uniformColorKey(color);
    if (SharedTexture found = detail::lookup(cache, key))
        return found;
    UniformColorGenerator generator(color);
    SharedTexture texture = detail::upload(generator, 0);
    cache.strongTextures.insert(key, texture);
    if (created)
        *created = true;
    return texture;
}

SharedTexture resourceTexture(ResourceImage* image, int width, int height, bool* created)
{
    if (created)
        *created = false;
    if (!image)
        return SharedTexture();
    TextureCache& cache = detail::textureCache();
    QMutexLocker lock(&cache.mutex);
    // The version is part of the key, so an image whose version has changed misses its earlier
    // entry and is uploaded again.
    const QByteArray key = resourceTextureKey(image->version(), width, height);
    if (SharedTexture found = detail::lookup(cache, key))
        return found;

    const QSize requested(width, height);
    // Filled by `boundedSurface` and kept until the upload has read the pixels; it is released
    // right afterwards, before the map is touched.
    ResourceLockGuard guard;
    OglUtils::OglTexture uploaded;
    if (const Image::Surface* surface = boundedSurface(image, guard, requested))
        uploaded = Image::textureFromSurface(*surface, Image::TFS_Flip | Image::TFS_Finish);
    guard.unlock();
    SharedTexture texture = detail::wrap(uploaded);
    // A failure is not recorded, so the next request tries again, and `created` stays false.
    if (!texture)
        return texture;
    // Only the returned pointer keeps the texture alive. If the caller drops it, the entry expires
    // and the next request uploads again.
    cache.weakTextures.insert(key, texture.toWeakRef());
    if (created)
        *created = true;
    return texture;
}

SharedTexture findTexture(const QByteArray& key)
{
    TextureCache& cache = detail::textureCache();
    QMutexLocker lock(&cache.mutex);
    return detail::lookup(cache, key);
}

// The caller must keep its own reference, since the cache takes none. Weak entries are looked up
// first, so a live texture stored under a built-in key such as "DotsTexture" is returned in place
// of the built-in one.
void storeTexture(const QByteArray& key, const SharedTexture& texture)
{
    TextureCache& cache = detail::textureCache();
    QMutexLocker lock(&cache.mutex);
    cache.weakTextures.insert(key, texture.toWeakRef());
}

SharedTexture createUniformColorTexture(const TextureColor& color)
{
    UniformColorGenerator generator(color);
    return detail::upload(generator, 0);
}

SharedTexture textureFromImageUrl(const QString& url, std::uint32_t flags)
{
    FromImageGenerator generator(url);
    return detail::upload(generator, flags);
}

// Detaches the pointer under the lock and deletes outside it, so no GL deletion runs with the
// creation mutex held. A second call finds null and does nothing.
void releaseTextureCache()
{
    TextureCache* released = nullptr;
    {
        QMutexLocker lock(&detail::cacheCreationMutex);
        released = std::exchange(detail::cache, nullptr);
    }
    // Dropping the strong references deletes the textures nobody else holds.
    delete released;
}

} // namespace Qvx::OGLHelpers
