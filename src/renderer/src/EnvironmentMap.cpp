/*
 * Turns the image resource behind a URL into the record that lights the viewport.
 * updateEnvironmentMap compares URLs and calls loadEnvironmentMap, which settles the float texture
 * first because the blur reads it, then fetches the matrices and rays. Those two are decoded from
 * the resource's meta data and computed from the pixels only when decoding fails. The converted
 * and blurred textures are looked up by identifiers stored in the same meta data.
 */
#include "renderer/src/EnvironmentMap.h"

#include "log/src/LogManager.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ScreenQuad.h"
#include "oglutils/src/ShaderProgram.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/SkyBoxBlur.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QUuid>
#include <atomic>

namespace Qvx {

namespace {

using OglUtils::OglProgram;

// The number of rays is stored as a qint16, so this must not exceed 32767.
constexpr std::uint64_t kLightRayCount = 1024;

const QString& channel()
{
    static const QString name = QStringLiteral("SkyBox");
    return name;
}

// Incremented just before the work they count; data read back from the meta data and textures
// found alive leave them unchanged.
std::atomic<std::uint64_t> irradianceComputations { 0 };
std::atomic<std::uint64_t> lightRayComputations { 0 };
std::atomic<std::uint64_t> blurs { 0 };
std::atomic<std::uint64_t> conversions { 0 };

// GL_LINEAR as the minifying filter reads the base level only, so the conversion does not depend
// on the source having a mip chain.
const OglUtils::OglSamplerParam kLinear[]
    = { { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} }, { GL_TEXTURE_MAG_FILTER, GL_LINEAR, {} } };

QByteArray metaBytes(ResourceImage* image, const ResourceMetaData::Key& key)
{
    return image->metaData(key).toByteArray();
}

std::uint64_t lastLevel(const OglUtils::OglTextureDesc& desc)
{
    return SkyBoxBlur::renderedLevelCount(desc.width, desc.height);
}

void generateAllMipmaps(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    OglUtils::generateMipmaps(1000);
    // The 2D target of the active texture unit ends up at 0, so a caller must not count on a
    // binding it made there earlier.
    glBindTexture(GL_TEXTURE_2D, 0);
}

void loadIrradiance(ResourceImage* image, EnvironmentMap& record)
{
    const QByteArray stored = metaBytes(image, EnvironmentMapKeys::irradianceMatrices());
    QDataStream in(stored);
    IrradianceMatrices read;
    in >> read.red >> read.green >> read.blue;
    // An absent entry gives an empty array and the stream runs past its end, so absent and
    // truncated entries both fall through to the computation.
    if (in.status() == QDataStream::Ok) {
        record.irradiance = read;
        return;
    }
    ResourceLockGuard guard;
    const Image::Surface* surface = fullSizeSurface(image, guard);
    // Without pixels nothing is stored: a later load tries again instead of trusting black light.
    if (!surface)
        return;
    ++irradianceComputations;
    record.irradiance = computeIrradianceMatrices(surface);
    // The surface is not touched after this point; the lock is given up before the meta data of
    // the same image is written.
    guard.unlock();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream carries no names, so the order has to match the read above.
    out << record.irradiance.red << record.irradiance.green << record.irradiance.blue;
    image->setMetaData(EnvironmentMapKeys::irradianceMatrices(), bytes);
}

// The stored rays; false when they are absent, truncated or carry a negative count.
bool readLightRays(const QByteArray& stored, std::vector<LightRay>& rays)
{
    // Reader and writer both rely on QDataStream's default settings, under which a float takes
    // eight bytes: 1024 rays make 2 + 1024 x 32 = 32770 bytes. Changing the precision on one side
    // alone would break the decoding.
    QDataStream in(stored);
    qint16 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0)
        return false;
    rays.reserve(std::size_t(count));
    for (qint16 i = 0; i < count; ++i) {
        LightRay ray;
        in >> ray.x >> ray.y >> ray.z >> ray.weight;
        rays.push_back(ray);
    }
    // The error status sticks once the data runs out, so one test after the loop covers every ray.
    // A stored count of 0 is a valid answer and is not computed again.
    return in.status() == QDataStream::Ok;
}

void loadLightRays(ResourceImage* image, EnvironmentMap& record)
{
    // Decoded into a local vector, so a truncated entry leaves no partial rays in the record.
    std::vector<LightRay> rays;
    if (readLightRays(metaBytes(image, EnvironmentMapKeys::lightRays()), rays)) {
        record.lightRays = std::move(rays);
        return;
    }
    ResourceLockGuard guard;
    const Image::Surface* surface = fullSizeSurface(image, guard);
    // As with the matrices, nothing is stored without pixels, and a later load computes the rays
    // afresh.
    if (!surface)
        return;
    ++lightRayComputations;
    record.lightRays = generateLightRays(*surface, kLightRayCount);
    guard.unlock();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint16(record.lightRays.size());
    for (const LightRay& ray : record.lightRays)
        out << ray.x << ray.y << ray.z << ray.weight;
    image->setMetaData(EnvironmentMapKeys::lightRays(), bytes);
}

} // namespace

namespace EnvironmentMapKeys {
const ResourceMetaData::Key& irradianceMatrices()
{
    static const ResourceMetaData::Key key(
        QStringLiteral("envmap-irrad-matrices"), ResourceMetaData::Key::Versioned, 6);
    return key;
}
const ResourceMetaData::Key& lightRays()
{
    static const ResourceMetaData::Key key(QStringLiteral("envmap-light-rays"), ResourceMetaData::Key::Versioned, 6);
    return key;
}
// Holds an identifier, not pixels: it can be present while no texture is alive under it.
const ResourceMetaData::Key& blurredUuid()
{
    static const ResourceMetaData::Key key(QStringLiteral("envmap-blurred-uuid"), ResourceMetaData::Key::NoEntry, -1);
    return key;
}
const ResourceMetaData::Key& floatUuid()
{
    static const ResourceMetaData::Key key(QStringLiteral("envmap-32f-uuid"), ResourceMetaData::Key::NoEntry, -1);
    return key;
}
} // namespace EnvironmentMapKeys

EnvironmentMapCounters environmentMapCounters()
{
    // Each counter is read atomically, but the four reads together are not one snapshot while
    // another thread is loading.
    return { irradianceComputations.load(), lightRayComputations.load(), blurs.load(), conversions.load() };
}

OGLHelpers::SharedTexture sharedEnvironmentTexture(
    ResourceImage* image, const ResourceMetaData::Key& key, const std::function<OGLHelpers::SharedTexture()>& factory)
{
    QByteArray id = metaBytes(image, key);
    if (id.isEmpty()) {
        id = QUuid::createUuid().toByteArray();
        // Stored before the lookup, so the next caller finds the same identifier and can share the
        // texture registered below.
        image->setMetaData(key, id);
    }
    if (OGLHelpers::SharedTexture alive = OGLHelpers::findSharedTexture(id))
        return alive;
    OGLHelpers::SharedTexture made = factory();
    OGLHelpers::registerSharedTexture(id, made);
    return made;
}

OGLHelpers::SharedTexture convertToFloatTexture(
    OglUtils::OglContextData& context, const OGLHelpers::SharedTexture& source)
{
    K7Renderer::initRendererResources();
    const OglProgram* program = OGLHelpers::loadProgram(QStringLiteral("qt:///blur.vert.glsl"),
        QStringLiteral("qt:///convert.frag.glsl"), context.programCache, nullptr, nullptr);
    if (!program || !program->isLinked()) {
        // A texture never drawn into would light the scene with garbage.
        logWarning(channel(), QStringLiteral("The environment conversion program could not be built"));
        return source;
    }
    ++conversions;
    // Size and remaining fields come from the source, so a level index computed from the source's
    // size also fits the copy.
    OglUtils::OglTextureDesc desc = source->desc();
    desc.flags |= OglUtils::OglTextureDesc::Mipmaps;
    desc.internalFormat = GL_RGBA32F;
    auto converted = OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(desc));

    context.framebufferBinder.attachTextures(converted->texture(), 0, OglUtils::OglTexture {});
    OglUtils::OglStates states;
    context.framebuffer.setupStates(states);
    context.setStates(states);
    {
        OglProgram::Binder binder(*program);
        OglUtils::OglMesh::Binder quad(*OGLHelpers::screenQuad(), program->attributeLocations());
        OglProgram::TextureBinding texture(binder, "texture", source->id(), std::begin(kLinear), std::end(kLinear));
        // Formats with one or two components count as grey; three or more are taken as colour.
        OglUtils::setInt(
            binder.uniform("isGrayscale"), OglUtils::internalFormatInfo(source->desc().internalFormat).count < 3);
        quad.drawElements(GL_TRIANGLES);
    }
    // Detached before the mip chain is built from the drawn level, so the framebuffer no longer
    // refers to the texture.
    context.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
    generateAllMipmaps(converted->id());
    return converted;
}

EnvironmentMap loadEnvironmentMap(OglUtils::OglContextData& context, const QString& url)
{
    EnvironmentMap record;
    if (url.isEmpty()) {
        logDebugWarning(channel()).noquote() << "Trying to load an environment map with an empty url.";
        return record;
    }
    auto* image = findResourceByUrl<ResourceImage>(ResourceUrl::fromString(url, nullptr), 1);
    bool created = false;
    OGLHelpers::SharedTexture texture = image ? OGLHelpers::resourceTexture(image, -1, -1, &created) : nullptr;
    if (!texture || texture->id() == 0) {
        const QString message = QCoreApplication::translate("SkyBox", "Environment map loading failed: %1").arg(url);
        logWarning(channel(), message);
        logDebugWarning(channel()).noquote() << message;
        return record;
    }
    record.texture = texture;
    record.maxLod = lastLevel(texture->desc());
    // Only a texture made by this very call needs its mip chain; one that already existed is
    // reused as it is.
    if (created)
        generateAllMipmaps(texture->id());
    if (texture->desc().internalFormat != GL_RGBA32F) {
        logDebugWarning(channel()).noquote() << "The environment map isn't an HDRI image";
        record.texture = sharedEnvironmentTexture(
            image, EnvironmentMapKeys::floatUuid(), [&] { return convertToFloatTexture(context, texture); });
    }
    // Must follow the conversion, since the blur reads record.texture, which is the float copy by
    // now.
    record.blurredTexture = sharedEnvironmentTexture(image, EnvironmentMapKeys::blurredUuid(), [&] {
        ++blurs;
        SkyBoxBlur blur(&context);
        return blur.blur(record.texture);
    });
    loadIrradiance(image, record);
    loadLightRays(image, record);
    return record;
}

void updateEnvironmentMap(const QString& url, OglUtils::OglContextData& context, EnvironmentMap& record)
{
    if (url == record.url)
        return;
    // The old record keeps its textures until the new load has returned. The assignment replaces
    // the url too, hence it is set afterwards, for failed loads as well.
    record = loadEnvironmentMap(context, url);
    record.url = url;
}

} // namespace Qvx
