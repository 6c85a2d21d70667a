/*
 * Builds and owns the assets the previews share and tells the preview engine which scene it paints
 * on. create makes the single object and installs it as the IDataPreview service; the constructor
 * starts the engine, then loads spheres, maps, environments and the built-in shader through one
 * resource context, and the accessors lend these out. setScene and sceneResources meet in
 * resourcesLocked, a per-scene cache of collision meshes. Teardown goes the other way: the service
 * is uninstalled, the engine stopped, the resources released and the context removed last.
 */
#include "datapreview/src/DataPreview.h"

#include "datapreview/src/PreviewResources.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "engineintegration/src/IEngineFrontEnd.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QUrl>
#include <atomic>
#include <map>
#include <vector>

namespace Qvx {

namespace {

DataPreview* gInstance = nullptr;
// Numbers the mesh-map images of the process.
std::atomic<unsigned> gMapCounter { 0 };

const QString kShaderName = QStringLiteral("preview-material-shader");
const QString kDefaultShaderUrl = QStringLiteral("qt:///pbr-metal-rough.glsl");

// Result surfaces, source surfaces, video-memory surfaces, mesh buffers, RAM stamps, procedural on the fly.
PaintEngine::EngineBudgets previewEngineBudgets()
{
    // A 64-bit constant makes the products below 64-bit too: 64 * kMiB is 67,108,864 bytes.
    constexpr uint64_t kMiB = 1024u * 1024u;
    return { 64 * kMiB, 32 * kMiB, 32 * kMiB, 32 * kMiB, 8 * kMiB, 0 };
}

struct MeshEntry
{
    Owner<ResourceScene> scene;
    std::vector<Owner<AbstractResource>> images;
    // Borrowed from images; a map that could not be read has its key here with a null pointer.
    std::map<int, AbstractResource*> mapsByUsage;
};

// An image of the preview context without usage, owned; an empty owner when the file cannot be read.
Owner<AbstractResource> ownImage(const QString& name, const QString& url, ResourceContext* context)
{
    ResourceImage* image = ResourceImage::createFromUrl(name, QUrl(url), context);
    if (image)
        image->setUsage(AbstractResource::Usages());
    return image ? Owner<AbstractResource>(ownResource(image)) : Owner<AbstractResource>();
}

// The stem "sphere_edges_preview" leads to sphere_edges_preview.fbx and, among the six maps, to
// sphere_edges_preview_curvature.png.
MeshEntry loadMesh(const QString& stem, ResourceContext* context)
{
    MeshEntry mesh;
    // In no context; an invalid scene leaves the owner empty.
    mesh.scene = ownScene(QStringLiteral("preview-material"), QUrl(QStringLiteral("qt:///%1.fbx").arg(stem)));
    const struct
    {
        // Becomes the key in mapsByUsage, in the int form that setPreviewMeshMaps casts to
        // MeshMapUsage.
        int usage;
        const char* suffix;
    } maps[] = {
        { 1, "ambientocclusion" },
        { 2, "curvature" },
        { 4, "position" },
        { 5, "thickness" },
        { 3, "worldspacenormal" },
        { 6, "normal" },
    };
    for (const auto& map : maps) {
        // The counter outlives the instance, so names do not repeat: the first mesh takes 0 to 5,
        // the second 6 to 11, and a service created again goes on from 12.
        const QString name = QStringLiteral("preview-material-map-%1").arg(gMapCounter++);
        // An unreadable file still adds an empty owner, so back() below is this map's entry and
        // not the one before it.
        mesh.images.push_back(
            ownImage(name, QStringLiteral("qt:///%1_%2.png").arg(stem, QLatin1String(map.suffix)), context));
        mesh.mapsByUsage[map.usage] = mesh.images.back().get();
    }
    return mesh;
}

} // namespace

struct DataPreview::Impl_
{
    // Declared first, so by default it would be destroyed last; the destructor body resets it by
    // hand before the resources it may be using.
    std::unique_ptr<IEngineFrontEnd> engine;
    // Guards sceneResources, meshOwners and paintedScene: preview computations reach them from their thread.
    QMutex scenesMutex;
    std::map<ResourceScene*, SceneResources> sceneResources;
    // Keeps a collision mesh until destruction, even after its scene's cache entry is replaced,
    // because the entries hold just what get() returned.
    std::vector<Owner<ResourceCollisionMesh>> meshOwners;
    // Turns null by itself when the scene is destroyed, so a new scene at the same address is not
    // taken for the painted one.
    QPointer<QObject> paintedScene;
    std::map<int, MeshEntry> meshes;
    ResourceContext* context = nullptr;
    Owner<AbstractResource> environmentMap;
    Owner<AbstractResource> maskEnvironmentMap;
    Owner<ResourceShader> shader;
    Owner<ResourceShader> defaultShader;

    // Compares addresses; a null scene matches nothing, since entries with an empty owner are
    // skipped.
    bool isPreviewMesh(const QObject* scene) const
    {
        for (const auto& entry : meshes)
            if (entry.second.scene && entry.second.scene.get() == scene)
                return true;
        return false;
    }

    // The caller must hold scenesMutex. A null scene gets an entry without a collision mesh, and
    // that entry is made anew on each request because its meshScene is null.
    SceneResources resourcesLocked(ResourceScene* scene)
    {
        auto found = sceneResources.find(scene);
        // An entry whose scene is gone belongs to an earlier scene at the same address: made again.
        if (found != sceneResources.end() && found->second.meshScene)
            return found->second;
        SceneResources made;
        made.meshScene = scene;
        if (scene) {
            meshOwners.push_back(ownCollisionMesh(scene));
            made.collisionMesh = meshOwners.back().get();
        }
        sceneResources[scene] = made;
        return made;
    }
};

void DataPreview::create(QThread* engineThread)
{
    if (gInstance)
        return;
    gInstance = new DataPreview(engineThread);
    IDataPreview::setInstance(gInstance);
}

DataPreview* DataPreview::instance()
{
    return gInstance;
}

void DataPreview::destroy()
{
    // Uninstalls only this object; another service set in its place since then stays installed.
    if (IDataPreview::instance() == gInstance)
        IDataPreview::setInstance(nullptr);
    // gInstance becomes null before the destructor starts, so instance() does not return an object
    // that is being torn down.
    delete std::exchange(gInstance, nullptr);
}

DataPreview::DataPreview(QThread* engineThread)
    : impl_(std::make_unique<Impl_>())
{
    initPreviewResources();
    Impl_& d = *impl_;
    d.engine = EngineFrontEndBinding::create(previewEngineBudgets(), engineThread, "DataPreview");
    // Without a manager the context stays null, and the loads below are called with that null.
    if (ResourcesManager_* manager = ResourcesManager_::instance())
        d.context = manager->createContext(QStringLiteral("datapreview"), nullptr);
    d.meshes[PreviewShapeEdges] = loadMesh(QStringLiteral("sphere_edges_preview"), d.context);
    d.meshes[PreviewShapeRounded] = loadMesh(QStringLiteral("sphere_rounded_preview"), d.context);
    d.environmentMap
        = ownImage(QStringLiteral("preview-material-envMap"), QStringLiteral("qt:///glazed_patio_1k.exr"), d.context);
    d.maskEnvironmentMap
        = ownImage(QStringLiteral("preview-mask-envMap"), QStringLiteral("qt:///mask_map.exr"), d.context);
    d.defaultShader = ownShader(kShaderName, QUrl(kDefaultShaderUrl), d.context, AbstractResource::Usages());
}

DataPreview::~DataPreview()
{
    Impl_& d = *impl_;
    if (d.engine) {
        // The engine has to be idle and gone before the meshes, maps and shaders are released, as
        // a render in progress may still read them.
        d.engine->cancelRender();
        d.engine->waitIdle();
        d.engine.reset();
    }
    d.defaultShader = Owner<ResourceShader>();
    d.shader = Owner<ResourceShader>();
    d.maskEnvironmentMap = Owner<AbstractResource>();
    d.environmentMap = Owner<AbstractResource>();
    d.meshes.clear();
    d.meshOwners.clear();
    d.sceneResources.clear();
    // Comes last, after the owners above have let go of the images and shaders made in this
    // context.
    if (ResourcesManager_* manager = ResourcesManager_::instance(); manager && d.context)
        manager->removeContext(d.context);
}

IEngineFrontEnd* DataPreview::engine() const
{
    return impl_->engine.get();
}

PreviewMesh DataPreview::meshMaps(int shape) const
{
    PreviewMesh mesh;
    const auto found = impl_->meshes.find(shape);
    if (found == impl_->meshes.end())
        return mesh;
    const MeshEntry& entry = found->second;
    // The caller gets a weak reference, so ownership of the sphere stays with the entry.
    if (entry.scene)
        mesh.scene = WeakRef<ResourceScene>(entry.scene->selfReference().block(), entry.scene.get());
    mesh.meshMaps = entry.mapsByUsage;
    return mesh;
}

AbstractResource* DataPreview::environmentMap() const
{
    return impl_->environmentMap.get();
}

AbstractResource* DataPreview::maskEnvironmentMap() const
{
    return impl_->maskEnvironmentMap.get();
}

// Null until setShader has run, since the constructor loads just defaultShader.
ResourceShader* DataPreview::shader() const
{
    return impl_->shader.get();
}

ResourceShader* DataPreview::defaultShader() const
{
    return impl_->defaultShader.get();
}

void DataPreview::setShader(const QString& url)
{
    Impl_& d = *impl_;
    if (!url.isEmpty())
        d.shader = ownShader(kShaderName, QUrl(url), d.context, AbstractResource::Usages());
    // Reached with no shader held when a load gave none, or when an empty URL arrives before one
    // was chosen.
    if (!d.shader)
        d.shader = ownShader(kShaderName, QUrl(kDefaultShaderUrl), d.context, AbstractResource::Usages());
}

void DataPreview::setScene(ResourceScene* scene)
{
    Impl_& d = *impl_;
    SceneResources resources;
    {
        QMutexLocker lock(&d.scenesMutex);
        // Scenes other than the two spheres are handed over on each call, even when they repeat.
        if (d.paintedScene && d.paintedScene.data() == scene && d.isPreviewMesh(scene))
            return;
        resources = d.resourcesLocked(scene);
        d.paintedScene = scene;
    }
    // Runs after the lock is released, so a slow hand-over does not hold up sceneResources on
    // another thread.
    if (d.engine)
        d.engine->setSceneResources(resources);
}

SceneResources DataPreview::sceneResources(ResourceScene* scene)
{
    QMutexLocker lock(&impl_->scenesMutex);
    return impl_->resourcesLocked(scene);
}

} // namespace Qvx
