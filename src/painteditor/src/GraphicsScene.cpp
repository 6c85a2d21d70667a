/*
 * Holds what the viewers render with besides the meshes, and keeps the materials' textures in step
 * with their shader tweaks. setSceneMeshes() borrows the texture set materials of a mesh set,
 * which the per-texture-set calls need to have an effect. setShader() marks the old shader's
 * custom textures stale; update(), given a sampler service, drops those, refreshes each material
 * from its tweaks and then updates the skybox. Custom texture entries hold a material's texture
 * group, so removals clear the entries before the material.
 */
#include "painteditor/src/GraphicsScene.h"

#include "oglutils/src/OpenGlManager.h"
#include "painteditor/src/Background.h"
#include "painteditor/src/CustomTexture.h"
#include "painteditor/src/ViewportMeshSet.h"
#include "renderer/src/GenericMaterial.h"
#include "renderer/src/SceneMeshes.h"
#include "renderer/src/SkyBox.h"
#include "renderer/src/SoloMaterial.h"
#include "renderer/src/TexturesGroup.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/TweakResourceLookup.h"
#include "shaders/src/ResourceShader.h"
#include "svt/src/SVTPool.h"

#include <QPointer>
#include <QSharedPointer>
#include <QWeakPointer>
#include <stdexcept>

namespace Qvx {

// The field order matters at destruction, which runs backwards: customTextures goes before
// shaderMaterials, whose texture groups its entries hold, and svtPool outlives both.
struct GraphicsScene::Impl_ : QObject
{
    Impl_(ecs::World* world, OglUtils::OglContextData& context, GraphicsScene* scene)
        : world(world)
        , svtPool(SVT::createSVTPool(context))
        , background(world)
        , skyBox(*world)
        , scene(scene)
    {
        skyBox.setVisible(false);
        defaultTextures.setDefaultTextures();
    }

    // Before the material takes another shader: its material samplers' entries go at the next refresh.
    void markCustomTexturesStale(GenericMaterial& material)
    {
        ResourceShader* shader = material.shader();
        if (!shader)
            return;
        const ResourceLockGuard lock(ResourceLockGuard::Read, shader);
        if (lock.state() == ResourceLockGuard::Unlocked)
            return;
        // A key may be marked although no entry exists for it; removing it at the refresh then
        // does nothing.
        for (const auto& sampler : ShaderSamplerDeclarations::read(*shader).materialSamplers)
            staleCustomTextureKeys.insert({ &material, sampler.first });
    }

    // The entries of a material about to be deleted hold its group: they go first.
    void purgeCustomTextures(GenericMaterial* material)
    {
        // The keys hold the material's bare address, so an entry left behind could match a later
        // material allocated at the same place.
        for (auto it = customTextures.begin(); it != customTextures.end();) {
            if (it.key().first == material)
                it = customTextures.erase(it);
            else
                ++it;
        }
        for (auto it = staleCustomTextureKeys.begin(); it != staleCustomTextureKeys.end();) {
            if (it->first == material)
                it = staleCustomTextureKeys.erase(it);
            else
                ++it;
        }
    }

    void refreshCustomTextures();
    void refreshMaterialTextures(GenericMaterial& material);
    QObject* resolveTweak(const Object& tweak, QString& url);

    ecs::World* world;
    std::unique_ptr<SVT::SVTPool> svtPool;
    Background background;
    SkyBox skyBox;
    // Borrowed from the mesh set, null without meshes. The set must live until the next
    // setSceneMeshes(), which still calls into the previous one.
    TextureSetMaterials* textureSetMaterials = nullptr;
    TexturesGroup defaultTextures;
    QMap<quint64, QSharedPointer<GenericMaterial>> shaderMaterials;
    SoloMaterial soloMaterial;
    int32_t normalMapSyscoord = 1;
    // Keyed by the URL as resolveTweak() leaves it. A QPointer turns null when its resource is
    // deleted, so a dead entry leads to a new lookup.
    QMap<QString, QPointer<QObject>> tweakResources;
    QMap<CustomTextureKey, QSharedPointer<CustomTexture>> customTextures;
    QSet<CustomTextureKey> staleCustomTextureKeys;
    GraphicsScene* scene;
};

GraphicsScene::GraphicsScene(ecs::World* world)
{
    // The scene's parts need the context data while they are built. If the callback did not run,
    // impl_ is still empty, and the constructor throws instead of leaving a scene whose methods
    // would dereference null.
    OpenGlManager::runWithContextData(
        [&](OglUtils::OglContextData& context) { impl_ = std::make_unique<Impl_>(world, context, this); });
    if (!impl_)
        throw std::runtime_error("The graphics scene needs an OpenGL context on the calling thread");
}

GraphicsScene::~GraphicsScene() = default;

SVT::SVTPool* GraphicsScene::svtPool() const
{
    return impl_->svtPool.get();
}

TextureSetMaterials* GraphicsScene::textureSetMaterials() const
{
    return impl_->textureSetMaterials;
}

QStringList GraphicsScene::stackTextureLabels(quint64 uid) const
{
    const TexturesGroup* group = impl_->textureSetMaterials ? impl_->textureSetMaterials->group(uid) : nullptr;
    return group ? group->documentChannelNames() : QStringList();
}

void GraphicsScene::eraseStackTextures(quint64 uid, const QString& stackLabel)
{
    if (TexturesGroup* group = impl_->textureSetMaterials ? impl_->textureSetMaterials->group(uid) : nullptr)
        group->eraseDocumentChannels(stackLabel);
}

SkyBox& GraphicsScene::skyBox() const
{
    return impl_->skyBox;
}

Background& GraphicsScene::background() const
{
    return impl_->background;
}

SoloMaterial& GraphicsScene::soloMaterial() const
{
    return impl_->soloMaterial;
}

TexturesGroup& GraphicsScene::defaultTextures() const
{
    return impl_->defaultTextures;
}

void GraphicsScene::setNormalMapSyscoord(int syscoord)
{
    impl_->normalMapSyscoord = syscoord;
}

int GraphicsScene::normalMapSyscoord() const
{
    return impl_->normalMapSyscoord;
}

void GraphicsScene::setSceneMeshes(ViewportMeshSet* meshes)
{
    Impl_& d = *impl_;
    // The old materials let go of their textures and of the pool before the pool is emptied, and
    // they keep no pointer to this scene's pool after the switch.
    if (TextureSetMaterials* previous = d.textureSetMaterials) {
        previous->clearTextures();
        previous->setSvtPool(nullptr);
        if (d.svtPool)
            d.svtPool->clearTextures();
    }
    d.background.setScene(meshes ? meshes->meshScene() : nullptr);
    d.textureSetMaterials = meshes ? meshes->textureSetMaterials() : nullptr;
    if (TextureSetMaterials* current = d.textureSetMaterials) {
        current->setSvtPool(d.svtPool.get());
        current->setParentGroup(&d.defaultTextures);
    }
    d.skyBox.setVisible(meshes != nullptr);
    // Makes the next refresh look up each tweak's resource again.
    d.tweakResources.clear();
}

// Only mode 1 puts the solo material over the texture sets, and only mode 0 gives the skybox mask
// 4. Mode 2, for one, has neither the override nor a mask.
void GraphicsScene::setSoloMode(int mode)
{
    Impl_& d = *impl_;
    if (d.textureSetMaterials)
        d.textureSetMaterials->setOverrideMaterial(mode == 1 ? &d.soloMaterial : nullptr);
    d.skyBox.setMask(mode == 0 ? 4u : 0u);
}

void GraphicsScene::setShader(quint64 index, QObject* shaderResource, const Object& shaderData)
{
    Impl_& d = *impl_;
    // operator[] inserts a null pointer for a new index, filled in just below, so hasShader() is
    // true from here on.
    QSharedPointer<GenericMaterial>& material = d.shaderMaterials[index];
    if (!material) {
        material = QSharedPointer<GenericMaterial>::create();
        material->setEnvironment(d.skyBox.data());
    }
    // Has to come before setShader(), because the marking reads the samplers of the shader being
    // replaced. Setting the same shader again with other data keeps the entries.
    if (shaderResource != static_cast<QObject*>(material->shader()))
        d.markCustomTexturesStale(*material);
    material->setShader(shaderResource, shaderData);
    material->setDisplacementTessellation(shaderData);
}

QList<GenericMaterial*> GraphicsScene::shaderMaterials() const
{
    QList<GenericMaterial*> materials;
    for (const QSharedPointer<GenericMaterial>& material : impl_->shaderMaterials)
        materials << material.data();
    return materials;
}

GenericMaterial* GraphicsScene::shaderMaterial(quint64 index) const
{
    // value() gives a null pointer for an unknown index and, unlike operator[], adds no entry. The
    // scene keeps ownership of the material.
    return impl_->shaderMaterials.value(index).data();
}

bool GraphicsScene::hasShader(quint64 index) const
{
    return impl_->shaderMaterials.contains(index);
}

void GraphicsScene::removeShader(quint64 index)
{
    Impl_& d = *impl_;
    const auto it = d.shaderMaterials.find(index);
    if (it == d.shaderMaterials.end())
        return;
    d.purgeCustomTextures(it->data());
    d.shaderMaterials.erase(it);
}

void GraphicsScene::clearShaders()
{
    Impl_& d = *impl_;
    d.customTextures.clear();
    d.staleCustomTextureKeys.clear();
    d.shaderMaterials.clear();
}

// Ignored for an unknown shader or without meshes, and not remembered, so it has to follow both
// setShader() and setSceneMeshes().
void GraphicsScene::setTextureSetShader(quint64 uid, quint64 shaderId)
{
    Impl_& d = *impl_;
    const auto it = d.shaderMaterials.constFind(shaderId);
    if (it != d.shaderMaterials.constEnd() && d.textureSetMaterials)
        d.textureSetMaterials->setMaterial(uid, it->data());
}

void GraphicsScene::setTextureSetNormalBlending(quint64 uid, int blending)
{
    if (impl_->textureSetMaterials)
        impl_->textureSetMaterials->setNormalBlending(uid, blending);
}

void GraphicsScene::setTextureSetAOBlending(quint64 uid, int blending)
{
    if (impl_->textureSetMaterials)
        impl_->textureSetMaterials->setAmbientOcclusionBlending(uid, blending);
}

void GraphicsScene::update(OglUtils::OglContextData& context)
{
    // Without a sampler service the stale keys simply wait for a later call. The public
    // refreshCustomTextures() makes no such check.
    if (resourceSamplerService())
        impl_->refreshCustomTextures();
    impl_->skyBox.update(context);
}

void GraphicsScene::refreshCustomTextures()
{
    impl_->refreshCustomTextures();
}

void GraphicsScene::refreshMaterialTextures(GenericMaterial& material)
{
    impl_->refreshMaterialTextures(material);
}

void GraphicsScene::markCustomTexturesStale(GenericMaterial& material)
{
    impl_->markCustomTexturesStale(material);
}

QList<GraphicsScene::CustomTextureKey> GraphicsScene::customTextureKeys() const
{
    return impl_->customTextures.keys();
}

// Stale entries go first, then each material makes what its present shader declares. When a shader
// with material samplers a and b gives way to one with b and c, a and b are removed, then b and c
// are made anew.
void GraphicsScene::Impl_::refreshCustomTextures()
{
    // Both loops walk copies. Qt containers share their data until written, so a change to the
    // member meanwhile detaches it and leaves the loop's iterators valid; the copied shared
    // pointers also keep the materials alive.
    for (const CustomTextureKey& key : QSet<CustomTextureKey>(staleCustomTextureKeys))
        customTextures.remove(key);
    staleCustomTextureKeys.clear();
    for (const QSharedPointer<GenericMaterial>& material :
        QMap<quint64, QSharedPointer<GenericMaterial>>(shaderMaterials)) {
        if (material->shader() && material->shaderData().isValid())
            refreshMaterialTextures(*material);
    }
}

// Finds the resource behind a tweak's URL, in the cache or by lookup, and returns null when there
// is none. After a successful lookup url holds the resource's absolute form, which the caller uses
// for its stamp and as the cache key; the same text is scheduled as the tweak's value.
QObject* GraphicsScene::Impl_::resolveTweak(const Object& tweak, QString& url)
{
    if (QObject* cached = tweakResources.value(url).data())
        return cached;
    if (url.isEmpty())
        return nullptr;
    const ResourceUrl parsed = ResourceUrl::fromString(url, nullptr);
    // A valid URL that names a version is looked up by its parsed form; others, unparsable ones
    // included, go to the general lookup as plain text.
    AbstractResource* resource
        = parsed.isValid() && !parsed.version().isEmpty() ? findVersionedTweakResource(parsed) : findTweakResource(url);
    if (!resource)
        return nullptr;
    url = absoluteResourceUrlText(resource);
    TweakValueWriter::schedule(tweak, url);
    return resource;
}

// Gives the material's group a texture for its resource tweaks, then feeds the material samplers.
// The tweaks come first because they collect in boundMaterials the resources that the second loop
// hands out by sampler name.
void GraphicsScene::Impl_::refreshMaterialTextures(GenericMaterial& material)
{
    ResourceShader* shader = material.shader();
    if (!shader)
        return;
    const Object data = material.shaderData();
    TexturesGroup* group = material.textures();
    // Held until the method returns. If the lock is not obtained, the material keeps the textures
    // it has.
    const ResourceLockGuard lock(ResourceLockGuard::Read, shader);
    if (lock.state() == ResourceLockGuard::Unlocked)
        return;
    const ShaderSamplerDeclarations declarations = ShaderSamplerDeclarations::read(*shader);

    QMap<QString, QObject*> boundMaterials;
    for (auto [it, end] = data.objects("tweaks"); it != end; ++it) {
        const Object tweak = *it;
        if (!tweak.isValid() || tweak.typeName() != "DataTweakResourceUrl")
            continue;
        QString url = QString::fromStdString(tweak.getByteArray("value"));
        const QString identifier = QString::fromStdString(tweak.getByteArray("identifier"));
        QObject* resource = resolveTweak(tweak, url);
        // Taken after resolveTweak(), which may have rewritten url.
        uint64_t stamp = urlStamp(url);
        OGLHelpers::SharedTexture texture;
        if (resource) {
            tweakResources.insert(url, QPointer<QObject>(resource));
            if (auto* image = qobject_cast<ResourceImage*>(resource)) {
                texture = resourceSamplerService() ? resourceSamplerService()->imageTexture(image) : nullptr;
                // An image without a texture shows the parameter's colour until it has one.
                if (!texture)
                    stamp = urlStamp(QString());
            } else {
                // A resource that is not an image sets no texture here; it waits for the material
                // sampler whose name equals this identifier.
                boundMaterials.insert(identifier, resource);
                continue;
            }
        }
        // Reached by images without a texture and by URLs that resolve to nothing. The default
        // colour goes into the stamp as well as into the texture.
        if (!texture) {
            const QVector4D color = defaultParameterColor(declarations, identifier);
            stamp = colorStamp(stamp, color);
            texture = OGLHelpers::uniformColorTexture({ color.x(), color.y(), color.z(), color.w() });
        }
        if (texture)
            group->setTexture(identifier, texture, stamp);
    }

    for (const auto& [samplerName, declaredSize] : declarations.materialSamplers) {
        const CustomTextureKey key(&material, samplerName);
        // A new key starts as a null pointer, so the entry is made once and reused by later
        // refreshes until it is marked stale or its material is removed.
        QSharedPointer<CustomTexture>& entry = customTextures[key];
        if (!entry) {
            entry = QSharedPointer<CustomTexture>::create(scene, group, samplerName);
            entry->self = entry;
        }
        const int log2 = materialSamplerSizeLog2(declaredSize);
        // A sampler without a bound resource passes null. The size is given as powers of two,
        // equal on both sides: 10 stands for 1024 by 1024.
        entry->setResource(boundMaterials.value(samplerName), QSize(log2, log2));
    }
}

QSet<GraphicsScene::CustomTextureKey> GraphicsScene::staleCustomTextureKeys() const
{
    return impl_->staleCustomTextureKeys;
}

} // namespace Qvx
