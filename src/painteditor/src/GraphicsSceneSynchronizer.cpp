/*
 * Mirrors the document, the viewer settings and the engine's published textures into a
 * GraphicsScene. Change notifications only set a dirty flag or ask for a redraw; the actual work
 * happens when synchronizeDisplaySettings, synchronizeMeshMaps and the synchronizeResults family
 * are called. Display settings choose the material and the texture key it reads, while mesh maps
 * and results fill the textures group of each texture set under those keys. With a sparse texture
 * pool the pixels go into layers of one pool texture per texture set; without one, each map is a
 * texture of its own. Stamps of version and size keep unchanged mesh maps from being uploaded
 * again.
 */
#include "painteditor/src/GraphicsSceneSynchronizer.h"

#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "image/src/Surface.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/src/LogManager.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OpenGlManager.h"
#include "painteditor/src/DocumentTexturesCache.h"
#include "painteditor/src/GraphicsScene.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "renderer/src/GenericMaterial.h"
#include "renderer/src/SceneMeshes.h"
#include "renderer/src/SoloMaterial.h"
#include "renderer/src/SvtTextureUpdate.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "svt/src/SVTPool.h"
#include "utils/src/HashCombine.h"
#include "utils/src/UniqueId.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QSharedPointer>
#include <algorithm>
#include <boost/noncopyable.hpp>
#include <map>
#include <optional>
#include <vector>

namespace Qvx {

namespace {

using AK = TexturesGroup::AdditionalKeys;

const LogChannel& synchronizerChannel()
{
    static const LogChannel channel = QStringLiteral("Graphics Scene Synchronizer");
    return channel;
}

// The file and line are those of the catch site, passed in by the caller, so the log tells which
// synchronisation step gave up.
void logFailure(const DataException& error, const char* file, int line)
{
    logDebugError(synchronizerChannel()) << file << line << error.what();
}

// Shader resources by URL text, weakly: one unloaded elsewhere is looked up again. Main thread.
QHash<QString, QPointer<ResourceShader>>& shaderResourceCache()
{
    static QHash<QString, QPointer<ResourceShader>> cache;
    return cache;
}

// The mesh-map usages 0 to 6 and the additional texture each is bound as.
const std::map<int32_t, AK>& meshMapAdditionalKeys()
{
    static const std::map<int32_t, AK> keys {
        { 0, AK::Id },
        { 1, AK::AmbientOcclusion },
        { 2, AK::Curvature },
        { 3, AK::WorldSpaceNormal },
        { 4, AK::Position },
        { 5, AK::Thickness },
        { 6, AK::Normal },
    };
    return keys;
}

// The document stores each side as a power of two: (11, 10) gives 2048 by 1024. An exponent
// outside 0 to 31 gives a side of 1, because shifting a 32-bit value by such an amount is
// undefined.
std::pair<uint32_t, uint32_t> textureSetSize(const MaterialPresenter& material)
{
    const auto [x, y] = material.resolutionLog2();
    const auto power = [](int32_t log2) { return log2 >= 0 && log2 < 32 ? uint32_t(1) << log2 : 1u; };
    return { power(x), power(y) };
}

std::array<float, 3> toArray(const PaintData::Float3& value)
{
    return { value.x(), value.y(), value.z() };
}

// Gives the live shader resource for a URL, looking it up through the document's resource context
// only when the cache has no live pointer for that text. A failed lookup returns null and is not
// cached, so the next synchronisation tries again.
ResourceShader* findShader(const QString& url, const Object& document)
{
    QHash<QString, QPointer<ResourceShader>>& cache = shaderResourceCache();
    const auto cached = cache.constFind(url);
    if (cached != cache.constEnd() && *cached)
        return *cached;
    DataContext* data = document.isValid() ? document.context() : nullptr;
    auto* context = static_cast<ResourceContext*>(data ? data->userData() : nullptr);
    ResourceShader* shader = findResourceByUrl<ResourceShader>(ResourceUrl::fromString(url, context));
    if (!shader)
        return nullptr;
    if (!shader->isLoaded())
        shader->load();
    // Also overwrites the null pointer left behind when the cached resource was destroyed.
    cache.insert(url, shader);
    return shader;
}

// The mesh map as a layer of `size` takes it: bottom row first (GL's order), red first and four channels for
// the 8-bit colour formats, reduced to the size, rows top to bottom in memory. Empty when a step fails.
Image::Surface layerSurface(const Image::Surface& image, const QSize& size)
{
    Image::Surface current = Image::Surface::wrap(image.data(), image.descriptor());
    current.flipVertically();
    const Image::PixelFormat format = current.format();
    // Other formats pass through unchanged, which is why uploadSurface takes the GL format from
    // the surface and does not assume RGBA8.
    if (format == Image::BGR8 || format == Image::BGRA8 || format == Image::RGB8) {
        Image::Surface converted;
        if (!current.convert(converted, Image::RGBA8))
            return {};
        current = std::move(converted);
    }
    // Each layer has the texture set's own size, so the image is resampled whenever the sizes
    // differ. A 4096 by 4096 map in a 2048 by 1024 texture set becomes 2048 by 1024, whatever that
    // does to its proportions.
    if (current.size() != size) {
        Image::Surface reduced;
        if (!current.resize(reduced, size, Image::Bilinear))
            return {};
        current = std::move(reduced);
    }
    // A negative pitch means the rows run backwards in memory. uploadSurface casts the pitch to
    // unsigned and hands over data() as the start of the block, so such a surface must first be
    // copied into one with ascending rows.
    if (current.pitch() < 0) {
        Image::Surface copy
            = Image::Surface::allocate(Image::SurfaceDescriptor(current.width(), current.height(), current.format()));
        current.copyTo(copy);
        current = std::move(copy);
    }
    return current;
}

GLenum layerFormat(const Image::Surface& surface)
{
    return OglUtils::internalFormatFor(Image::glTypeInfoFor(surface.format()));
}

// Writes the prepared surface into the layer, in the surface's format.
void uploadSurface(SvtTextureUpdate& update, OglUtils::OglContextData& context, const TexturesGroup::SvtTile& layer,
    const Image::Surface& surface)
{
    // The layer may have been created as GL_RGBA8 before its pixels were known (see
    // updateMeshMapTexture), so its format is set to that of the real surface before the upload.
    const GLenum format = layerFormat(surface);
    update.setLayerFormat(layer, format);
    // The record only points at the surface's pixels, so the surface has to live until
    // uploadTextures returns. The call takes a begin and end pointer, here a range of one record.
    const SVT::SVTUploadRecord record { layer.textureId, layer.tileKey, 0,
        { uint32_t(surface.width()), uint32_t(surface.height()), 0, format }, uint32_t(surface.pitch()),
        surface.data() };
    update.pool().uploadTextures(context, &record, &record + 1);
}

// Without a pool the map is a texture of its own.
OGLHelpers::SharedTexture textureOfSurface(const Image::Surface& surface)
{
    // A texture id of 0 means that creation failed; the null result lets callers keep what they
    // had.
    const OglUtils::OglTexture texture = Image::textureFromSurface(surface, Image::TFS_Finish);
    return texture.id != 0 ? OGLHelpers::SharedTexture::create(texture) : OGLHelpers::SharedTexture();
}

// Fills a mesh map's layer (or, without a pool, its texture) from its image once something asks for it: the
// loader only posts `load`, which runs from the main thread's event loop, at most once.
class DelayedSVTTextureUpdater : public QObject, boost::noncopyable
{
    Q_OBJECT

public:
    // With a layer the load writes into the pool; without one it keeps the result in texture_. The
    // image is held weakly, so a resource destroyed before the load turns the load into a no-op.
    DelayedSVTTextureUpdater(ResourceImage* image, const QSize& size, std::optional<TexturesGroup::SvtTile> layer)
        : image_(image)
        , size_(size)
        , layer_(layer)
    {
    }

    // Any thread: the upload always comes later.
    void requestLoad()
    {
        // The atomic exchange lets exactly one caller post the load, even when several threads ask
        // at once. The flag is never reset, so an updater serves a single load and a changed image
        // needs a new updater.
        if (loadPosted_.exchange(true))
            return;
        // The call is queued to the thread the updater lives in. It is found by name, so load has
        // to stay a slot. Should the updater be destroyed first, Qt drops the pending call.
        QMetaObject::invokeMethod(this, "load", Qt::QueuedConnection);
    }
    // The texture the load made where there is no pool; null before.
    OGLHelpers::SharedTexture texture() const { return texture_; }

signals:
    void textureUpdated();

public slots:
    void load()
    {
        const QPointer<ResourceImage> image = image_;
        if (!image)
            return;
        OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
            // The guard is declared before the surface is fetched and lives to the end of the
            // lambda, covering both the preparation and the upload that read the image's pixels.
            ResourceLockGuard guard;
            const Image::Surface* surface = boundedSurface(image.data(), guard, size_);
            if (!surface)
                return;
            const Image::Surface prepared = layerSurface(*surface, size_);
            if (!prepared.hasData())
                return;
            if (layer_) {
                // A fresh update is opened from the stored tile, because the one that created the
                // layer was local to synchronizeMeshMaps and is gone by the time the event loop
                // runs this.
                SvtTextureUpdate update(
                    *layer_->pool, layer_->textureId, { uint32_t(size_.width()), uint32_t(size_.height()) });
                uploadSurface(update, context, *layer_, prepared);
            } else {
                texture_ = textureOfSurface(prepared);
            }
        });
        // The image is needed only once, so its pointer is dropped here. The signal leads to a
        // redraw, in which the filled layer or the new texture can be picked up.
        image_.clear();
        emit textureUpdated();
    }

private:
    QPointer<ResourceImage> image_;
    QSize size_;
    std::optional<TexturesGroup::SvtTile> layer_;
    std::atomic<bool> loadPosted_ { false };
    OGLHelpers::SharedTexture texture_;
};

} // namespace

// Combines the version bytes in order, then the size, so a new image version or a new resolution
// both give a different stamp: the same map at 2048 by 2048 and at 1024 by 1024 is filled twice.
// Each byte goes through int8_t, so 0xFF is always hashed as -1, whether or not the platform's
// char is signed.
uint64_t GraphicsSceneSynchronizer::meshMapStamp(const QByteArray& version, uint32_t width, uint32_t height)
{
    uint64_t stamp = 0;
    for (const char byte : version)
        hashCombine64(stamp, uint64_t(int64_t(int8_t(byte))));
    hashCombine64(stamp, width);
    hashCombine64(stamp, height);
    return stamp;
}

// Usage 5 gives Thickness, for example; a negative usage or one above 6 gives nothing, and the
// caller chooses the fallback.
std::optional<TexturesGroup::AdditionalKeys> GraphicsSceneSynchronizer::meshMapAdditionalKey(int usage)
{
    const auto it = meshMapAdditionalKeys().find(usage);
    return it != meshMapAdditionalKeys().end() ? std::optional<AK>(it->second) : std::nullopt;
}

struct GraphicsSceneSynchronizer::Impl_
{
    // The scene and the two interfaces are plain pointers that this object never deletes. The
    // scene is used without a null test and must outlive the synchroniser, whose destructor still
    // calls it; the viewer settings and the selection state may be null.
    Object document;
    GraphicsScene* scene = nullptr;
    ISceneViewerSettings* viewerSettings = nullptr;
    ISceneSelectionState* selectionEditor = nullptr;
    // Starts true so that the first synchronizeMeshMaps fills the groups without waiting for a
    // notification.
    bool meshMapsDirty = true;
    // Set when an update had to recreate a pool texture. It stays set until synchronizeMeshMaps or
    // synchronizeResults turns it into one invalidateSVTVisibility signal;
    // synchronizeResultsSubset only sets it.
    bool svtTextureSetsChanged = false;
    // The key under which the image of the mesh-map display was last filed in the groups, kept so
    // that the entry can be removed once another URL is chosen.
    QString displayedImageUrl;

    // Starts the update of a texture set's sparse texture; none without a pool.
    // A uid the document has no texture set for was never filed in the pool.
    void startUpdate(std::optional<SvtTextureUpdate>& update, quint64 uid, const MaterialPresenter& material)
    {
        // When there is no pool or the texture set is unknown, the optional stays empty. Callers
        // then pass a null update, which selects the path with separate textures.
        if (SVT::SVTPool* pool = scene->svtPool(); pool && material.isValid())
            update.emplace(*pool, svtTextureSetKey(uid), textureSetSize(material));
    }

    int selectionDisplay() const
    {
        return selectionDisplayMode(selectionEditor ? selectionEditor->selectionState() : 0);
    }

    void updateMeshMapTexture(GraphicsSceneSynchronizer& owner, TexturesGroup& group, SvtTextureUpdate* update,
        AK additional, ResourceImage* image, const QSize& size);
    void synchronizeDisplayedImage(TextureSetMaterials& materials, const DocumentPresenter& presenter);

    void synchronizeSolo(int selection);
    void synchronizeMeshMap(int selection);
    void synchronizeMaterial(int selection, const DocumentPresenter& presenter);
};

// Links the meshes to the scene, then creates a pool texture set for each uid that both the meshes
// and the document know. The linking comes first because the list of uids is read from the scene's
// materials afterwards. Without materials or without a pool there is nothing to create.
GraphicsSceneSynchronizer::GraphicsSceneSynchronizer(const Object& document, ViewportMeshSet* meshes,
    ISceneViewerSettings* viewerSettings, ISceneSelectionState* selectionState, GraphicsScene* scene)
    : BaseListener(document.isValid() ? document.context() : nullptr, 1)
    , impl_(std::make_unique<Impl_>())
{
    impl_->document = document;
    impl_->scene = scene;
    impl_->viewerSettings = viewerSettings;
    impl_->selectionEditor = selectionState;
    scene->setSceneMeshes(meshes);
    TextureSetMaterials* materials = scene->textureSetMaterials();
    SVT::SVTPool* pool = scene->svtPool();
    if (!materials || !pool)
        return;
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
        const DocumentPresenter presenter(document);
        for (const uint64_t uid : materials->uids()) {
            const MaterialPresenter material(presenter.materialByUid(uid));
            if (!material.isValid())
                continue;
            const auto [width, height] = textureSetSize(material);
            pool->createTextureSet(context, { uid, 0, 0, width, height, 1 }, { 0, 0 });
        }
    });
}

GraphicsSceneSynchronizer::~GraphicsSceneSynchronizer()
{
    // An exception leaving a destructor would end the program, so a failure while detaching the
    // meshes is only logged.
    try {
        impl_->scene->setSceneMeshes(nullptr);
    } catch (const std::exception& error) {
        logDebugError(synchronizerChannel()) << __FILE__ << __LINE__ << error.what();
    }
}

// Delegates to the textures cache so that both address the same pool texture for a texture set.
uint64_t GraphicsSceneSynchronizer::svtTextureSetKey(quint64 materialUid)
{
    return DocumentTexturesCache::svtTextureSetKey(materialUid);
}

// State 2 gives mode 2, state 3 gives mode 1, and every other state, 1 included, gives mode 0.
int GraphicsSceneSynchronizer::selectionDisplayMode(int selectionState)
{
    return selectionState == 2 ? 2 : selectionState == 3 ? 1 : 0;
}

bool GraphicsSceneSynchronizer::meshMapsDirty() const
{
    return impl_->meshMapsDirty;
}

// Takes effect at the next synchronizeMeshMaps; unlike a notification, it asks for no redraw.
void GraphicsSceneSynchronizer::setMeshMapsDirty(bool dirty)
{
    impl_->meshMapsDirty = dirty;
}

// Does no synchronising itself. The mask 0xFEA leaves out bits 1, 4 and 16, so a notification with
// flags 4 is dropped while one with flags 6 passes because of its bit 2.
void GraphicsSceneSynchronizer::onNotification(uint32_t flags, const Object& object, const DataMemberType* member)
{
    // The "before" notifications (1, 4, 16) announce nothing the scene shows yet.
    if ((flags & 0xFEAu) == 0)
        return;
    // Both names stay empty when there is no member or no valid object, and then match nothing
    // below. The normal map bitmap is recognised by the changed object's own member name, the
    // other cases by the member that changed.
    const std::string name = member ? member->name : std::string();
    const std::string holder = object.isValid() ? object.memberName() : std::string();
    if (name == "additionalMaps" || holder == "normalMapBitmap" || name == "normalMapSyscoord"
        || name == "resolutionLog2" || name == "paddingMode") {
        impl_->meshMapsDirty = true;
        emit redrawRequested();
    } else if (name == "shaderId" || name == "tangentSpaceMode" || name == "additionalNormalMapBlending"
        || name == "additionalAmbientOcclusionMapBlending") {
        // These values are read afresh by synchronizeMaterial, so a redraw is enough and the mesh
        // maps need no new pass.
        emit redrawRequested();
    }
}

// Translates the solo channel into the key the solo material reads from each textures group. Mask
// and combined normal have keys of their own; any other channel is addressed by the edited stack's
// label plus the channel type, the same pair synchronizeResultsSubset files results under. Called
// only with viewer settings present.
void GraphicsSceneSynchronizer::Impl_::synchronizeSolo(int selection)
{
    scene->setSoloMode(1);
    SoloMaterial& solo = scene->soloMaterial();
    const Object settings = viewerSettings->settingsData(ViewerMode::Solo);
    K7AppState* state = K7AppState::instance();
    const MaterialStackPresenter stack(state ? state->editedStack() : Object());
    const QString label = stack.isValid() ? stack.label() : QString();
    solo.setSelectionMode(selection);
    const uint32_t channel = viewerSettings->soloChannelType();
    if (channel == MaskChannel)
        solo.setChannelKey(AK::LayerMask);
    else if (channel == NormalHeightMeshChannel)
        solo.setChannelKey(QStringLiteral("compositedNormal"));
    else
        solo.setChannelKey(TexturesGroup::DocumentChannelKey { label, int(channel) });
    // Only these two channels receive the document's normal map syscoord. The document is reached
    // as the parent of the edited material.
    if (channel == 0x400000u || channel == NormalHeightMeshChannel) {
        const Object material = state ? state->editedMaterial() : Object();
        solo.setNormalMapSyscoord(
            DocumentPresenter(material.isValid() ? material.parent() : Object()).normalMapSyscoord());
        if (channel == NormalHeightMeshChannel)
            solo.setAdditionalNormalMapBlending(MaterialPresenter(material).additionalNormalMapBlending());
    }
    solo.setColorsEnabled(settings.getPrimitive("enableColors").boolValue());
    solo.setNegativeColor(toArray(settings.getPrimitive("negativeColor").float3Value()));
    solo.setPositiveColor(toArray(settings.getPrimitive("positiveColor").float3Value()));
    const bool scaled = settings.getPrimitive("enableScale").boolValue();
    // The lower bound of 1 prevents a division by zero. A scale of 4 gives a factor of 0.25; a
    // scale of 0, or scaling switched off, gives 1.
    const uint32_t scale = std::max(1u, settings.getPrimitive("scale").uint32Value());
    solo.setColorScale(scaled ? 1.f / float(scale) : 1.f);
    solo.setLit(!settings.getPrimitive("unlit").boolValue());
}

void GraphicsSceneSynchronizer::Impl_::synchronizeMeshMap(int selection)
{
    scene->setSoloMode(1);
    SoloMaterial& solo = scene->soloMaterial();
    solo.setSelectionMode(selection);
    const Object settings = viewerSettings->settingsData(ViewerMode::AdditionalMap);
    const int32_t usage = settings.getPrimitive("meshMapUsage").intValue();
    if (usage >= 0) {
        // Usage 7 and above name no mesh map: the fallback shows.
        solo.setChannelKey(meshMapAdditionalKey(usage).value_or(AK::Fallback));
    } else {
        // A negative usage selects an image by URL. The key has to be the very string under which
        // synchronizeDisplayedImage files the lazy texture.
        solo.setChannelKey(QString::fromStdString(settings.getByteArray("resourceImageUrl")));
    }
    // The solo display uses the same material object, so the colours, scale and lighting it may
    // have left behind are reset here.
    solo.setColorsEnabled(false);
    solo.setColorScale(1.f);
    solo.setLit(false);
}

void GraphicsSceneSynchronizer::Impl_::synchronizeMaterial(int selection, const DocumentPresenter& presenter)
{
    scene->setSoloMode(0);
    const Object settings = viewerSettings->settingsData(ViewerMode::Material);
    if (settings.isValid()) {
        quint64 index = 0;
        // The position in the list is the slot number, and the shaderId of a texture set refers to
        // it. All slots are filled before the texture sets are assigned below, since an assignment
        // needs an existing slot.
        for (auto [it, end] = settings.objects("shaders"); it != end; ++it, ++index) {
            const Object element = *it;
            const QString url = QString::fromStdString(element.getPrimitive("shaderUrl").stringValue());
            scene->setShader(index, findShader(url, document), element);
        }
    }
    const bool shadows = settings.getPrimitive("shadows").boolValue();
    const float opacity = settings.getPrimitive("shadowopacity").floatValue();
    const int syscoord = presenter.normalMapSyscoord();
    const int tangentSpace = presenter.tangentSpaceMode();
    // Selection, syscoord, tangent space and shadow values are the same for every slot, so they
    // are applied in one pass after the slots exist.
    for (GenericMaterial* material : scene->shaderMaterials()) {
        material->setSelectionState(selection);
        material->setNormalMapSyscoord(syscoord);
        material->setTangentSpaceMode(tangentSpace);
        material->setShadowsEnabled(shadows);
        material->setShadowOpacity(opacity);
    }
    for (const Object& textureSet : presenter.usedMaterials(true)) {
        const quint64 uid = textureSet.getPrimitive("sceneMaterialUID").uint64Value();
        scene->setTextureSetShader(uid, textureSet.getPrimitive("shaderId").uint64Value());
        scene->setTextureSetNormalBlending(uid, textureSet.getIntValue("additionalNormalMapBlending"));
        scene->setTextureSetAOBlending(uid, textureSet.getIntValue("additionalAmbientOcclusionMapBlending"));
    }
}

// Applies the current viewer mode to the scene. The syscoord is set in every mode; without viewer
// settings the mode counts as -1 and nothing else changes. A data failure is logged and ends this
// call, leaving what was already applied in place.
void GraphicsSceneSynchronizer::synchronizeDisplaySettings()
{
    Impl_& d = *impl_;
    try {
        const int selection = d.selectionDisplay();
        const DocumentPresenter presenter(d.document);
        d.scene->setNormalMapSyscoord(presenter.normalMapSyscoord());
        switch (d.viewerSettings ? d.viewerSettings->currentMode() : -1) {
        case ViewerMode::Solo:
            d.synchronizeSolo(selection);
            break;
        case ViewerMode::AdditionalMap:
            d.synchronizeMeshMap(selection);
            break;
        case ViewerMode::Material:
            d.synchronizeMaterial(selection, presenter);
            break;
        default:
            break;
        }
    } catch (const DataException& error) {
        logFailure(error, __FILE__, __LINE__);
    }
}

// Brings one mesh map of one texture set up to date. No image removes the entry, and an equal
// stamp leaves it alone. Otherwise the normal map is uploaded at once, while any other map gets an
// updater that loads on first access. With an update the target is a pool layer, reused if the
// entry already has one; without it, a separate texture.
void GraphicsSceneSynchronizer::Impl_::updateMeshMapTexture(GraphicsSceneSynchronizer& owner, TexturesGroup& group,
    SvtTextureUpdate* update, AK additional, ResourceImage* image, const QSize& size)
{
    if (!image) {
        group.remove(additional);
        return;
    }
    const uint64_t stamp = meshMapStamp(image->version(), uint32_t(size.width()), uint32_t(size.height()));
    TexturesGroup::Entry* entry = group.find(additional);
    if (entry && entry->stamp == stamp)
        return;
    auto* layer = entry ? std::get_if<TexturesGroup::OwnedSvtTile>(&entry->source) : nullptr;
    if (update && entry && !layer) {
        // Made before the pool existed: the layer takes its place.
        group.remove(additional);
        entry = nullptr;
    }

    if (additional == AK::Normal) {
        // The normal map shades every mode: it is uploaded now.
        OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
            // Each early return below leaves the old entry and its old stamp, so the next dirty
            // pass tries this map again.
            ResourceLockGuard guard;
            const Image::Surface* surface = boundedSurface(image, guard, size);
            if (!surface)
                return;
            const Image::Surface prepared = layerSurface(*surface, size);
            if (!prepared.hasData())
                return;
            if (!update) {
                if (OGLHelpers::SharedTexture texture = textureOfSurface(prepared))
                    group.setTexture(additional, texture, stamp);
                return;
            }
            if (layer) {
                // The layer is reused and the entry stays the same object, so the stamp and the
                // group's revision are updated by hand. The stamp is written only after the
                // upload.
                uploadSurface(*update, context, layer->tile(), prepared);
                entry->stamp = stamp;
                group.bumpRevision();
                return;
            }
            TexturesGroup::OwnedSvtTile made = update->createLayer(
                additional, { uint32_t(prepared.width()), uint32_t(prepared.height()), 0, layerFormat(prepared) });
            // Uploaded before the move, because afterwards the group owns the layer and this local
            // no longer describes it.
            uploadSurface(*update, context, made.tile(), prepared);
            group.addSvtTexture(additional, std::move(made), stamp);
        });
        return;
    }

    // The other maps wait until a draw needs their pixels.
    std::optional<TexturesGroup::SvtTile> target;
    if (update) {
        // The stamp is recorded now, although the pixels arrive later, so that further dirty
        // passes do not queue the same image again. A new layer starts as GL_RGBA8, as the image
        // has not been read yet.
        if (entry) {
            entry->stamp = stamp;
            group.bumpRevision();
        } else {
            entry = &group.addSvtTexture(additional,
                update->createLayer(
                    additional, { uint32_t(size.width()), uint32_t(size.height()), 0, GLenum(GL_RGBA8) }),
                stamp);
        }
        layer = std::get_if<TexturesGroup::OwnedSvtTile>(&entry->source);
        target = layer->tile();
    }
    // The callback stored below holds the only lasting reference, since the connection does not
    // own the updater. Replacing or removing the callback therefore destroys the updater together
    // with a load still pending.
    const QSharedPointer<DelayedSVTTextureUpdater> updater(new DelayedSVTTextureUpdater(image, size, target));
    QObject::connect(
        updater.data(), &DelayedSVTTextureUpdater::textureUpdated, &owner, &GraphicsSceneSynchronizer::redrawRequested);
    if (layer) {
        layer->onAccess = [updater] { updater->requestLoad(); };
    } else {
        // The first request posts the load and gets a null texture. Once the load has run, its
        // signal causes a redraw that asks again and receives the texture.
        group.setTextureProducer(
            additional,
            [updater] {
                updater->requestLoad();
                return updater->texture();
            },
            stamp);
    }
}

// Files the image chosen by URL in the group of the edited texture set, after removing the
// previous image from every used texture set's group. A usage of 0 or more means that a mesh map
// is shown, and the same URL as before means no change; both return at once.
void GraphicsSceneSynchronizer::Impl_::synchronizeDisplayedImage(
    TextureSetMaterials& materials, const DocumentPresenter& presenter)
{
    const Object settings = viewerSettings ? viewerSettings->settingsData(ViewerMode::AdditionalMap) : Object();
    if (settings.getPrimitive("meshMapUsage").intValue() >= 0)
        return;
    const QString url = QString::fromStdString(settings.getByteArray("resourceImageUrl"));
    if (url == displayedImageUrl)
        return;
    K7AppState* state = K7AppState::instance();
    const Object editedMaterial = state ? state->editedMaterial() : Object();
    const bool hasEdited = editedMaterial.isValid();
    const quint64 edited = hasEdited ? editedMaterial.getPrimitive("sceneMaterialUID").uint64Value() : 0;
    for (const Object& textureSet : presenter.usedMaterials(true)) {
        const quint64 uid = textureSet.getPrimitive("sceneMaterialUID").uint64Value();
        TexturesGroup* group = materials.texturesGroup(uid);
        if (!group)
            continue;
        group->remove(displayedImageUrl);
        if (url.isEmpty() || !hasEdited || uid != edited)
            continue;
        DataContext* data = document.isValid() ? document.context() : nullptr;
        auto* context = static_cast<ResourceContext*>(data ? data->userData() : nullptr);
        QPointer<ResourceImage> image
            = qobject_cast<ResourceImage*>(findResourceByUrl(ResourceUrl::fromString(url, context)));
        if (!image)
            continue;
        const auto [width, height] = textureSetSize(MaterialPresenter(textureSet));
        // Only the means to make the texture is stored; the image is turned into one when the
        // group asks for it. The weak pointer does not keep the resource alive.
        group->addLazyTexture(url, [image, width = int(width), height = int(height)] {
            return OGLHelpers::resourceTexture(image.data(), width, height);
        });
    }
    // Written after the loop because each group needs the old URL for its removal. An exception
    // skips this line, so the next call starts over.
    displayedImageUrl = url;
}

// Refills the mesh maps when they are dirty, then handles the displayed image, the selection
// texture and the visibility signal. The two parts catch data failures separately, so a broken
// mesh map does not block the displayed image.
void GraphicsSceneSynchronizer::synchronizeMeshMaps()
{
    Impl_& d = *impl_;
    TextureSetMaterials* materials = d.scene->textureSetMaterials();
    if (!materials)
        return;
    const DocumentPresenter presenter(d.document);
    if (d.meshMapsDirty) {
        try {
            for (const Object& textureSet : presenter.usedMaterials(true)) {
                const MaterialPresenter material(textureSet);
                const quint64 uid = textureSet.getPrimitive("sceneMaterialUID").uint64Value();
                const auto [width, height] = textureSetSize(material);
                std::optional<SvtTextureUpdate> update;
                // Opened before the group is looked up, so a pool texture recreated for a new
                // resolution is noted even when the texture set has no group.
                d.startUpdate(update, uid, material);
                if (update && update->recreated())
                    d.svtTextureSetsChanged = true;
                TexturesGroup* group = materials->texturesGroup(uid);
                if (!group)
                    continue;
                for (const auto& [usage, additional] : meshMapAdditionalKeys()) {
                    auto* image
                        = qobject_cast<ResourceImage*>(material.meshMapResource(static_cast<MeshMapUsage>(usage)));
                    d.updateMeshMapTexture(
                        *this, *group, update ? &*update : nullptr, additional, image, QSize(int(width), int(height)));
                }
            }
        } catch (const DataException& error) {
            logFailure(error, __FILE__, __LINE__);
        }
        // Cleared after a failure too, so a failing document is not processed again on every call;
        // the next relevant change sets it again.
        d.meshMapsDirty = false;
    }
    try {
        d.synchronizeDisplayedImage(*materials, presenter);
    } catch (const DataException& error) {
        logFailure(error, __FILE__, __LINE__);
    }
    if (d.selectionEditor && d.selectionEditor->selectionState() == 1)
        materials->removeAdditional(AK::Selection);
    if (d.svtTextureSetsChanged) {
        // Reset before the signal, so a slot that calls back into the synchroniser does not emit
        // it a second time.
        d.svtTextureSetsChanged = false;
        emit invalidateSVTVisibility();
    }
}

void GraphicsSceneSynchronizer::synchronizeResults(const EngineIntegration& integration)
{
    quint64 maskUid = 0;
    quint64 selectionUid = 0;
    const RenderResultPtr mask = integration.publishedMaskResult(&maskUid);
    const RenderResultPtr selection = integration.publishedSelectionResult(&selectionUid);
    synchronizeResults(integration.publishedResults(), mask, maskUid, selection, selectionUid);
}

// Files each stack's channels in its texture set's group, then places the mask and the selection.
// Results whose uid has no group are skipped. User channel names are rebuilt from the document on
// each call, and only channels with an index in range and a user name contribute one.
void GraphicsSceneSynchronizer::synchronizeResults(const RenderResults& results, const RenderResultPtr& mask,
    quint64 maskUid, const RenderResultPtr& selection, quint64 selectionUid)
{
    Impl_& d = *impl_;
    TextureSetMaterials* materials = d.scene->textureSetMaterials();
    if (!materials)
        return;
    const DocumentPresenter presenter(d.document);
    for (const auto& [key, textures] : results) {
        TexturesGroup* group = materials->texturesGroup(key.materialUid);
        if (!group)
            continue;
        const MaterialPresenter material(presenter.materialByUid(key.materialUid));
        std::optional<SvtTextureUpdate> update;
        d.startUpdate(update, key.materialUid, material);
        if (update && update->recreated())
            d.svtTextureSetsChanged = true;
        const TexturesGroup::Channels channels(textures.begin(), textures.end());
        group->setTextures(key.label, channels, update ? &*update : nullptr);
        if (material.isValid()) {
            TexturesGroup::UserChannelNames names;
            const MaterialStackPresenter stack(material.stack(key.label.toStdString()));
            if (stack.isValid()) {
                for (const Object& channel : stack.channels()) {
                    const ChannelPresenter presented = ChannelPresenter::create(channel);
                    const int index = presented.userChannelIndex();
                    if (index >= 0 && index < int(names.size()) && presented.hasUserName())
                        names[size_t(index)] = presented.label();
                }
            }
            group->setUserChannelNames(names);
        }
    }

    // Runs over every uid, not only those with results, because mask and selection belong to at
    // most one texture set and must vanish from the others. With uids 5 and 7 and maskUid 7, group
    // 5 loses its layer mask and group 7 receives it; a null mask removes it from both.
    for (const uint64_t uid : materials->uids()) {
        TexturesGroup* group = materials->texturesGroup(uid);
        if (!group)
            continue;
        std::optional<SvtTextureUpdate> update;
        d.startUpdate(update, uid, MaterialPresenter(presenter.materialByUid(uid)));
        const auto place = [&](AK key, const RenderResultPtr& texture, quint64 owner) {
            if (texture && owner == uid)
                group->setTexture(key, texture, update ? &*update : nullptr);
            else
                group->remove(key);
        };
        place(AK::LayerMask, mask, maskUid);
        place(AK::Selection, selection, selectionUid);
    }

    if (d.svtTextureSetsChanged) {
        d.svtTextureSetsChanged = false;
        emit invalidateSVTVisibility();
    }
}

// Updates just the channels given and leaves mask, selection and channel names alone. Unlike the
// other steps it lets data failures through to the caller, including a null or wrongly typed
// document.
void GraphicsSceneSynchronizer::synchronizeResultsSubset(const RenderResults& results)
{
    Impl_& d = *impl_;
    TextureSetMaterials* materials = d.scene->textureSetMaterials();
    if (!materials)
        return;
    if (!d.document.isValid())
        throw DataException("Null object access is invalid.");
    if (!DocumentPresenter(d.document).isValid())
        throw DataException("Bad typed access : invalid type");

    std::vector<std::pair<quint64, Object>> textureSets;
    for (auto [it, end] = d.document.objects("materials"); it != end; ++it) {
        if (it->isValid())
            textureSets.emplace_back(it->getPrimitive("sceneMaterialUID").uint64Value(), *it);
    }
    // Sorted by uid so that the loop below can walk both lists once; this relies on the results
    // being ordered by material uid as well. The sort is stable, so among equal uids the first in
    // document order is used.
    std::stable_sort(
        textureSets.begin(), textureSets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    auto textureSet = textureSets.begin();
    for (const auto& [key, textures] : results) {
        // The position stays on a match, since several stacks can share one uid. With texture sets
        // 3, 5 and 9 and results for 5, 5, 7 and 9, it stops at 5 for the first two, moves on to 9
        // for 7, which is skipped as unequal, and then matches 9.
        while (textureSet != textureSets.end() && textureSet->first < key.materialUid)
            ++textureSet;
        if (textureSet == textureSets.end())
            break;
        if (textureSet->first != key.materialUid)
            continue;
        TexturesGroup* group = materials->texturesGroup(key.materialUid);
        if (!group)
            continue;
        std::optional<SvtTextureUpdate> update;
        d.startUpdate(update, key.materialUid, MaterialPresenter(textureSet->second));
        if (update && update->recreated())
            d.svtTextureSetsChanged = true;
        for (const auto& [channelType, texture] : textures)
            group->setTexture(
                TexturesGroup::DocumentChannelKey { key.label, channelType }, texture, update ? &*update : nullptr);
    }
}

} // namespace Qvx

#include "GraphicsSceneSynchronizer.moc"
