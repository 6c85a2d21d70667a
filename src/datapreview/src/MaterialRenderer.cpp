/*
 * Draws a preview mesh with a shader, an environment and the mesh's baked maps. Setters for the
 * shader reach the material at once, while a new mesh only sets a dirty flag and a new environment
 * only records a URL. The next render catches up: it rebuilds the renderables and rebinds the
 * maps, loads the environment, then sets the camera and enqueues the scene. The channel textures
 * live in a group apart from the mesh maps, so callers can fill and clear them for each preview.
 */
#include "datapreview/src/MaterialRenderer.h"

#include "data/src/DataContext.h"
#include "data/src/DataObjectBase.h"
#include "data/src/DataPointerArray.h"
#include "data/src/DataReflection.h"
#include "data/src/DataTypeRegistry.h"
#include "datapreview/src/PreviewResources.h"
#include "datapreview/src/PreviewScene.h"
#include "oglutils/src/OpenGlManager.h"
#include "paintdata/src/DataTweaks.h"
#include "renderer/src/GenericMaterial.h"
#include "renderer/src/SkyBoxData.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "shaders/src/ResourceShader.h"
#include "shaders/src/TextureCache.h"
#include "shadertweaks/src/TweaksCreation.h"

#include <mutex>

namespace Qvx {

namespace detail {

// The parameter values a material preview draws its shader with.
class ShaderTweaks : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(ShaderTweaks)
    PaintData::DataPointerArray<PaintData::DataTweakBase> tweaks;
};

QVX_DATA_DESCRIPTOR(ShaderTweaks, PaintData::DataObjectBase, QVX_DATA_FIELD(tweaks))

void registerShaderTweaks()
{
    // Runs once per process, however many renderers are made; setShader looks the type up by name
    // right afterwards.
    static std::once_flag once;
    std::call_once(once, [] {
        DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
        DataTypeRegistry::registerClass<ShaderTweaks>();
    });
}

} // namespace detail

namespace {
constexpr float kFovY = 0.38f;
// The camera stands 5.5 from the origin, so these planes keep what lies between z = 1.5 and z =
// -2.5 and clip the rest of a mesh.
constexpr float kNear = 4.f;
constexpr float kFar = 8.f;
constexpr int kBlueNoiseKind = 5;

// Every texture of a shared default, kept at the image's own size.
OGLHelpers::SharedTexture meshMapTexture(AbstractResource* resource)
{
    // A null resource or one that is not an image gives an empty texture, which bindMeshMaps does
    // not insert.
    auto* image = qobject_cast<ResourceImage*>(resource);
    if (!image)
        return {};
    int width = 0;
    int height = 0;
    {
        // The read lock covers only the size query and is gone before resourceTexture is called.
        // Without a surface both sizes stay 0 and no texture is made.
        ResourceLockGuard guard(ResourceLockGuard::Read, image);
        if (const Image::Surface* surface = fullSizeSurface(image, guard)) {
            width = surface->width();
            height = surface->height();
        }
    }
    if (width <= 0 || height <= 0)
        return {};
    return OGLHelpers::resourceTexture(image, width, height);
}
} // namespace

struct MaterialRenderer::Impl_
{
    // Holds the parameters made by setShader(resource); first, so it outlives the material reading them.
    std::unique_ptr<DataContext> parametersContext;
    PreviewScene scene;
    GenericMaterial material;
    SkyBoxData environment;
    QString wantedUrl;
    PreviewMesh mesh;
    // Set by setMesh and cleared by render; mesh maps are bound again only along with a rebuild.
    bool dirty = false;
    Object parameters;
    QByteArray shaderVersion;

    void bindMeshMaps()
    {
        // Starting again from the defaults keeps maps of the previous mesh from showing on one
        // that has fewer.
        scene.baseGroup.clear();
        scene.baseGroup.setDefaultTextures();
        for (const auto& [usage, resource] : mesh.meshMaps) {
            const int slot = meshMapSlot(usage);
            const auto key = TexturesGroup::AdditionalKeys(slot);
            // The default goes first, so a map that yields no texture leaves its slot empty.
            // Usages outside the table share the slot Other, where the highest usage is handled
            // last and decides.
            scene.baseGroup.erase(key);
            if (const OGLHelpers::SharedTexture texture = meshMapTexture(resource))
                scene.baseGroup.insert(key, texture);
        }
        scene.baseGroup.erase(TexturesGroup::AdditionalKeys::BlueNoise);
        if (const OGLHelpers::SharedTexture noise = OGLHelpers::defaultTexture(kBlueNoiseKind))
            scene.baseGroup.insert(TexturesGroup::AdditionalKeys::BlueNoise, noise);
    }
};

MaterialRenderer::MaterialRenderer()
    : impl_(std::make_unique<Impl_>())
{
    initPreviewResources();
    // The material gets a pointer into Impl_, so the exposure and rotation setters only write to
    // this struct.
    impl_->material.setEnvironment(&impl_->environment);
    // The aspect of 1 holds until the first render puts in that of its viewport.
    impl_->scene.setCamera(kFovY, 1.f, kNear, kFar);
}

MaterialRenderer::~MaterialRenderer()
{
    impl_->scene.releaseGl();
    // Swapping in an empty map here lets go of the old one with the GL context current, which the
    // member destructors cannot count on.
    OpenGlManager::runInContext([this] { impl_->environment.environment = EnvironmentMap(); });
}

int MaterialRenderer::meshMapSlot(int usage)
{
    // Mesh-map usage (id, ambient occlusion, curvature, world-space normal, position, thickness, normal) to the
    // material's additional texture.
    static constexpr int kSlots[] = { 2, 0, 1, 4, 5, 6, 3 };
    // Usage 3 gives slot 4 and usage 6 gives slot 3; -1 or 7 falls outside the table and gives
    // Other.
    if (usage < 0 || usage >= int(std::size(kSlots)))
        return int(TexturesGroup::AdditionalKeys::Other);
    return kSlots[usage];
}

void MaterialRenderer::setShader(AbstractResource* shader)
{
    detail::registerShaderTweaks();
    // The new context is filled beside the old one, so an exception from createTweaks leaves the
    // current shader, parameters and version in place.
    auto context = std::make_unique<DataContext>();
    Object parameters = context->createObject(detail::ShaderTweaks::staticDescriptor()->name);
    QByteArray version;
    if (auto* resource = qobject_cast<ResourceShader*>(shader)) {
        const ResourceLockGuard guard(ResourceLockGuard::Read, resource);
        createTweaks(resource, parameters);
        version = resource->version();
        impl_->material.setShader(resource, parameters);
    } else {
        impl_->material.setShader(shader, parameters);
    }
    // The material reads the new parameters before the old context, and everything in it, goes.
    impl_->parameters = parameters;
    impl_->parametersContext = std::move(context);
    // Stays empty for null or a resource that is not a ResourceShader, and previewRendererVersion
    // then returns the plain renderer version.
    impl_->shaderVersion = version;
}

void MaterialRenderer::setShader(AbstractResource* shader, const Object& parameters)
{
    // The context made by the other overload is not touched here; it lives until that overload
    // runs again or the renderer goes.
    impl_->parameters = parameters;
    QByteArray version;
    if (shader) {
        const ResourceLockGuard guard(ResourceLockGuard::Read, shader);
        version = shader->version();
        impl_->material.setShader(shader, parameters);
    } else {
        impl_->material.setShader(nullptr, parameters);
    }
    impl_->shaderVersion = version;
}

Object MaterialRenderer::shaderTweaks() const
{
    return impl_->parameters;
}

void MaterialRenderer::setShaderTweaks(const Object& parameters)
{
    // The shader version stays as it is, so new parameters do not change the cache version.
    impl_->parameters = parameters;
    impl_->material.setShaderData(parameters);
}

void MaterialRenderer::setEnvironmentMap(AbstractResource* environment)
{
    // Null keeps the URL that was set before.
    if (environment)
        impl_->wantedUrl = environment->resourceUrl().absolute().toString();
}

void MaterialRenderer::setEnvironmentUrl(const QString& url)
{
    impl_->wantedUrl = url;
}

QString MaterialRenderer::environmentUrl() const
{
    return impl_->wantedUrl;
}

void MaterialRenderer::setEnvironmentExposure(float exposure)
{
    impl_->environment.exposure = exposure;
}

float MaterialRenderer::environmentExposure() const
{
    return impl_->environment.exposure;
}

void MaterialRenderer::addEnvironmentRotation(float rotation)
{
    // The sum is not wrapped: 0.75 plus 0.5 is kept as 1.25.
    impl_->environment.rotation += rotation;
}

float MaterialRenderer::environmentRotation() const
{
    return impl_->environment.rotation;
}

void MaterialRenderer::setMesh(const PreviewMesh& mesh)
{
    impl_->mesh = mesh;
    impl_->dirty = true;
}

int MaterialRenderer::meshBuilds() const
{
    return impl_->scene.rebuilds;
}

ResourceScene* MaterialRenderer::mesh() const
{
    return impl_->mesh.scene.isReleased() ? nullptr : impl_->mesh.scene.rawPointer();
}

TexturesGroup& MaterialRenderer::texturesGroup()
{
    return impl_->scene.channelGroup;
}

std::map<int, AbstractResource*> MaterialRenderer::meshMaps() const
{
    return impl_->mesh.meshMaps;
}

const K7Renderer::DrawParameters& MaterialRenderer::renderParameters() const
{
    return impl_->scene.parameters;
}

void MaterialRenderer::render(
    K7Renderer::DrawList& lists, const K7Renderer::Camera::Viewport& viewport, OglUtils::OglContextData& gl)
{
    if (impl_->dirty) {
        // Cleared whatever the build yields, so a scene that is gone is not tried again until the
        // next setMesh.
        impl_->dirty = false;
        // Held for the build: an unload elsewhere cannot free the scene while its meshes are read.
        const LockedRef<ResourceScene> scene = impl_->mesh.scene.lock();
        impl_->scene.rebuild(scene.get(), &impl_->material);
        impl_->bindMeshMaps();
    }
    // Compares with the URL of the map in use, so an unchanged environment is not loaded again for
    // each picture.
    if (impl_->wantedUrl != impl_->environment.environment.url)
        updateEnvironmentMap(impl_->wantedUrl, gl, impl_->environment.environment);
    // The camera must be complete before enqueue, which passes these parameters to the
    // renderables.
    impl_->scene.setCamera(kFovY, PreviewScene::aspectOf(viewport), kNear, kFar);
    impl_->scene.parameters.camera.viewport = viewport;
    impl_->scene.enqueue(lists, gl);
}

void MaterialRenderer::clearTextures()
{
    // Mesh maps and defaults sit in the base group and stay bound for the next preview.
    impl_->scene.channelGroup.clear();
}

QByteArray MaterialRenderer::shaderVersion() const
{
    return impl_->shaderVersion;
}

} // namespace Qvx
