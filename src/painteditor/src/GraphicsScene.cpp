#include "painteditor/src/GraphicsScene.h"

#include "oglutils/src/OpenGlManager.h"
#include "painteditor/src/Background.h"
#include "painteditor/src/ViewportMeshSet.h"
#include "renderer/src/GenericMaterial.h"
#include "renderer/src/SceneMeshes.h"
#include "renderer/src/SkyBox.h"
#include "renderer/src/SoloMaterial.h"
#include "renderer/src/TexturesGroup.h"
#include "shaders/src/ResourceShader.h"
#include "svt/src/SVTPool.h"

#include <QSharedPointer>
#include <QWeakPointer>
#include <stdexcept>

namespace Qvx {

// The custom textures themselves are made from the shader parameters' material resources; the scene only keeps
// them by sampler.
struct CustomTexture;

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

    // Before the material takes another shader: its samplers' textures belong to the old one.
    void markCustomTexturesStale(GenericMaterial& material)
    {
        for (const auto& [key, entry] : material.textures()->entries()) {
            if (const QString* name = std::get_if<QString>(&key))
                staleCustomTextureKeys.insert({ &material, *name });
        }
    }

    ecs::World* world;
    std::unique_ptr<SVT::SVTPool> svtPool;
    Background background;
    SkyBox skyBox;
    TextureSetMaterials* textureSetMaterials = nullptr;
    TexturesGroup defaultTextures;
    QMap<quint64, QSharedPointer<GenericMaterial>> shaderMaterials;
    SoloMaterial soloMaterial;
    int32_t normalMapSyscoord = 1;
    QMap<QString, QWeakPointer<QObject>> tweakResources;
    QMap<CustomTextureKey, QSharedPointer<CustomTexture>> customTextures;
    QSet<CustomTextureKey> staleCustomTextureKeys;
    GraphicsScene* scene;
};

GraphicsScene::GraphicsScene(ecs::World* world)
{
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
    d.tweakResources.clear();
}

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
    QSharedPointer<GenericMaterial>& material = d.shaderMaterials[index];
    if (!material) {
        material = QSharedPointer<GenericMaterial>::create();
        material->setEnvironment(d.skyBox.data());
    }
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
    return impl_->shaderMaterials.value(index).data();
}

bool GraphicsScene::hasShader(quint64 index) const
{
    return impl_->shaderMaterials.contains(index);
}

void GraphicsScene::removeShader(quint64 index)
{
    impl_->shaderMaterials.remove(index);
}

void GraphicsScene::clearShaders()
{
    impl_->shaderMaterials.clear();
}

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
    impl_->skyBox.update(context);
}

QSet<GraphicsScene::CustomTextureKey> GraphicsScene::staleCustomTextureKeys() const
{
    return impl_->staleCustomTextureKeys;
}

} // namespace Qvx
