/*
 * Each channel of an output map becomes a texture through resolveMap, which branches on the map
 * id's type: defaults for constants, finished renders for document and object channels, loaded
 * textures for mesh maps, and a GPU pass or the GUI thread's 2D view for virtual maps. Inputs
 * travel as bare ids with a description, so owners of textures obtained here are parked in cache_
 * or handedOut_. lastError_ is the side channel: resolveMap clears it, a fallback fills it, and
 * resolveChannels reads it straight after each call. Successes are cached but fallbacks are not,
 * so a repeated lookup fails again with its reason.
 */
#include "export/src/ExportInputResolver.h"

#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "export/src/ExportConstants.h"
#include "export/src/RequiredExportInputs.h"
#include "export/src/View2DTexture.h"
#include "oglutils/src/OpenGlManager.h"
#include "utils/src/Concurrent.h"

#include <QCoreApplication>
#include <QSet>

namespace Qvx {

namespace {

constexpr uint32_t kHeight = 0x2, kOpacity = 0x8, kDisplacement = 0x20, kRoughness = 0x80, kIor = 0x1000;
// kUserChannels is a mask of eight bits, 0x4000 to 0x200000, so it is tested with `&`; the other
// constants are single bits compared with `==`.
constexpr uint32_t kUserChannels = 0x3FC000, kNormal = 0x400000, kAmbientOcclusion = 0x800000;
constexpr uint32_t kSpecularLevel = 0x2000000;

// Copies only the id and description and takes no ownership: whoever holds the texture must
// outlive the returned input.
ResolvedInput inputOf(const OglUtils::OglTexture& texture)
{
    return { texture.id, texture.desc };
}

// Every map a 2D view slot can show, by usage.
constexpr int kUsages[] = { 0, 1, 2, 3, 4, 5, 6 };

} // namespace

// A resolved input with the owner of its texture. The owner is type-erased because default
// textures, mesh maps and generated maps have different holder types.
struct ExportInputResolver::Cached
{
    ResolvedInput input;
    std::shared_ptr<void> keepAlive;
};

ExportInputResolver::ExportInputResolver(MapsExportJob::Impl_* job, const RenderedInputs& renderedInputs)
    : ExportInputResolver(job, renderedInputs, ExportTextureSet::fromMaterial(job->material, job->size))
{
}

// Both the job and `renderedInputs` are kept by address, not copied, so they must outlive the
// resolver.
ExportInputResolver::ExportInputResolver(
    MapsExportJob::Impl_* job, const RenderedInputs& renderedInputs, ExportTextureSet textureSet)
    : job_(job)
    , renderedInputs_(renderedInputs)
    , textureSet_(std::move(textureSet))
{
}

// Releases cache_ and handedOut_. A generated texture with no other holder is deleted here, so the
// GL context must still be current and the ids handed out must no longer be in use.
ExportInputResolver::~ExportInputResolver() = default;

// Used for successes only. A cache hit returns with lastError_ empty, so storing a fallback here
// would make its second use look like a produced source.
ResolvedInput ExportInputResolver::cache(const MapID& mapId, ResolvedInput input, std::shared_ptr<void> keepAlive)
{
    cache_.insert(mapId, std::make_shared<Cached>(Cached { input, std::move(keepAlive) }));
    return input;
}

// Holds the texture's owner without making the input findable again, so the next lookup of the
// same map id runs the whole fallback path and sets its reason anew.
ResolvedInput ExportInputResolver::keep(ResolvedInput input, std::shared_ptr<void> keepAlive)
{
    if (keepAlive)
        handedOut_.push_back(std::move(keepAlive));
    return input;
}

namespace {

// Wraps the shared handle in a second shared pointer so it fits the untyped owner. Without a
// texture the input stays empty, while `keepAlive` is still non-null.
ResolvedInput defaultInput(int kind, std::shared_ptr<void>* keepAlive)
{
    const OGLHelpers::SharedTexture texture = OGLHelpers::defaultTexture(kind);
    *keepAlive = std::make_shared<OGLHelpers::SharedTexture>(texture);
    return texture ? ResolvedInput { texture->id(), texture->desc() } : ResolvedInput {};
}

} // namespace

// Looks up in two steps: the job's table turns the key into a render request, and that request
// finds the result. Keys with equal requests therefore share one result. A miss at either step
// gives null.
RenderResultPtr ExportInputResolver::renderResultFor(uint64_t mapUid, const MapID& mapId, int bindingIndex) const
{
    const auto request = job_->requiredInputs.constFind({ mapUid, mapId, bindingIndex });
    if (request == job_->requiredInputs.cend())
        return RenderResultPtr();
    return renderedInputs_.value(request.value());
}

ResolvedInput ExportInputResolver::channelFallback(
    OglUtils::OglContextData& context, uint32_t channelType, const ExportConfig& parameters)
{
    // Picks the default texture by channel type: 0x2 gives kind 4, 0x80 gives 1, 0x4000 gives 1
    // through the mask, and a type matched by no branch keeps 2. Ambient occlusion alone leaves
    // early, to use mesh map 1 instead of a plain default.
    int kind = 2;
    if (channelType == kHeight || channelType == kDisplacement || channelType == kIor || channelType == kSpecularLevel)
        kind = 4;
    else if (channelType == kOpacity || channelType == kRoughness || (channelType & kUserChannels))
        kind = 1;
    else if (channelType == kNormal)
        kind = 0;
    else if (channelType == kAmbientOcclusion)
        return resolveMap(context, 0, MapID(MapIdType::MeshMap, 1u), parameters);
    std::shared_ptr<void> keepAlive;
    const ResolvedInput input = defaultInput(kind, &keepAlive);
    return keep(input, std::move(keepAlive));
}

ResolvedInput ExportInputResolver::resolveMap(
    OglUtils::OglContextData& context, uint64_t mapUid, const MapID& mapId, const ExportConfig& parameters)
{
    // Also runs for the nested call made by channelFallback, so a reason that must survive such a
    // call has to be copied first.
    lastError_.clear();
    switch (mapId.type()) {
    case MapIdType::Constant: {
        if (const auto found = cache_.value(mapId))
            return found->input;
        std::shared_ptr<void> keepAlive;
        const ResolvedInput input = defaultInput(mapId.toUInt() == 1 ? 1 : 2, &keepAlive);
        return cache(mapId, input, std::move(keepAlive));
    }
    case MapIdType::DocumentChannel:
    case MapIdType::ObjectChannel: {
        if (const RenderResultPtr result = renderResultFor(mapUid, mapId, 0))
            return inputOf(result->texture()); // waits for the engine's fence of that output
        lastError_ = mapId.type() == MapIdType::DocumentChannel
            ? QStringLiteral("'%1' channel is missing in your texture set").arg(mapId.label(job_->stack))
            : QStringLiteral("object with uid %1 is missing in your texture set")
                  .arg(mapId.id().value<MapID::ObjectChannel>().objectUid);
        // Saved because channelFallback may re-enter resolveMap. For ambient occlusion the copy is
        // not restored: if mesh map 1 exists, lastError_ ends empty and the channel counts as
        // produced.
        const QString error = lastError_;
        const ResolvedInput fallback = channelFallback(context, uint32_t(mapId.channelType()), parameters);
        // The nested mesh-map lookup of an ambient occlusion channel decides the reason.
        if (uint32_t(mapId.channelType()) != kAmbientOcclusion)
            lastError_ = error;
        return fallback;
    }
    case MapIdType::VirtualMap:
        return resolveConverted(context, mapUid, mapId, parameters);
    case MapIdType::MeshMap: {
        if (const auto found = cache_.value(mapId))
            return found->input;
        const auto usage = MeshMapUsage(mapId.toUInt());
        // The loader is optional; without one the map is treated like one that is not set, as is a
        // texture whose id is 0.
        const OGLHelpers::SharedTexture texture
            = textureSet_.meshMap ? textureSet_.meshMap(usage, -1, -1) : OGLHelpers::SharedTexture();
        if (texture && texture->id() != 0)
            return cache(
                mapId, { texture->id(), texture->desc() }, std::make_shared<OGLHelpers::SharedTexture>(texture));
        lastError_ = QStringLiteral("'%1' map isn't set on your material").arg(mapId.label());
        std::shared_ptr<void> keepAlive;
        const ResolvedInput input = defaultInput(meshMapFallback(int(usage)), &keepAlive);
        return keep(input, std::move(keepAlive));
    }
    default:
        return {};
    }
}

ResolvedInput ExportInputResolver::resolveConverted(
    OglUtils::OglContextData& context, uint64_t mapUid, const MapID& mapId, const ExportConfig& parameters)
{
    // Checked before the inputs, so a map already generated needs neither its renders nor another
    // pass.
    if (const auto found = cache_.value(mapId))
        return found->input;
    std::shared_ptr<void> keepAlive;
    const ConvertedMapDesc* desc = findConvertedMap(mapId.toString());
    if (!desc) {
        // Such a source got no request and no warning: it is black, and says why, rather than failing.
        lastError_ = QStringLiteral("there is no converted map named '%1'").arg(mapId.toString());
        const ResolvedInput input = defaultInput(2, &keepAlive);
        return keep(input, std::move(keepAlive));
    }
    const QList<BindingDesc> bindings = desc->inputs(job_->stack);
    std::vector<RenderResultPtr> results(std::size_t(bindings.size()));
    for (int i = 0; i < bindings.size(); ++i) {
        // The binding index is part of the request key, so the loop must follow the same binding
        // order as the one the inputs were requested in.
        RenderResultPtr result = renderResultFor(mapUid, mapId, i);
        // One missing mandatory input ends the attempt with the descriptor's own fallback. A
        // missing optional one stays null and the pass decides whether it can do without it.
        if (!result && bindings[i].mandatory) {
            lastError_ = QStringLiteral("Your texture set needs a '%1' channel to generate the '%2' map")
                             .arg(MapID(MapIdType::DocumentChannel, bindings[i].channel).label(job_->stack),
                                 mapId.label(job_->stack));
            const ResolvedInput input = defaultInput(desc->fallbackKind, &keepAlive);
            return keep(input, std::move(keepAlive));
        }
        results[std::size_t(i)] = result;
    }
    std::vector<ResolvedInput> inputs;
    // Missing results become empty inputs instead of being skipped, because the passes identify
    // inputs by position: with a height gradient missing, the normal channel must still be input
    // 1.
    for (const RenderResultPtr& result : results)
        inputs.push_back(result ? inputOf(result->texture()) : ResolvedInput {});

    const QString id = QString::fromLatin1(desc->id);
    SharedGlTexture generated;
    QString failure;
    // `failure` is set beside each pass but used only when that pass returns nothing. Ids without
    // a branch of their own go to the shared conversion pass, selected by `uberMode`.
    if (id == QLatin1String("Normal_OpenGL") || id == QLatin1String("Normal_DirectX")) {
        generated = generateNormalMap(context, textureSet_, inputs, id == QLatin1String("Normal_DirectX"));
        failure = QStringLiteral("project has no height channel, no normal channel, and no additional normal map");
    } else if (id == QLatin1String("AO_Mixed")) {
        generated = generateMixedAO(context, textureSet_, inputs);
        failure = QStringLiteral("project has no ambient occlusion channel or mesh map");
    } else if (id == QLatin1String("View_2D")) {
        generated = generateView2D(results, bindings, parameters);
        failure = QStringLiteral("unexpected error during generation.");
    } else {
        generated = generateUberMap(context, textureSet_, desc->uberMode, inputs);
        failure = QStringLiteral("unexpected error during generation.");
    }
    if (generated && generated->id() != 0)
        return cache(mapId, { generated->id(), generated->desc() }, generated);
    lastError_ = failure;
    const ResolvedInput input = defaultInput(desc->fallbackKind, &keepAlive);
    return keep(input, std::move(keepAlive));
}

// Builds the request on this thread, has it drawn on the GUI thread and blocks until it is done.
// Null means no delegate, an exception or an empty texture; the caller then falls back.
SharedGlTexture ExportInputResolver::generateView2D(
    const std::vector<RenderResultPtr>& results, const QList<BindingDesc>& bindings, const ExportConfig& parameters)
{
    if (!job_->view2DDelegate)
        return nullptr;
    View2DTextures textures;
    textures.label = MaterialStackPresenter(job_->stack).label();
    // Channels are keyed by type here, not by position, so missing ones are simply left out.
    for (int i = 0; i < bindings.size() && std::size_t(i) < results.size(); ++i) {
        if (results[std::size_t(i)])
            textures.channels.insert(bindings[i].channel, results[std::size_t(i)]->texture());
    }
    View2DRequest request;
    request.parameters = parameters;
    request.width = textureSet_.width();
    request.height = textureSet_.height();
    request.sizeLog2 = textureSet_.sizeLog2;
    request.textureSetUid = job_->material.uid();
    request.sceneMaterialUid = MaterialPresenter(job_->material).sceneMaterialUid();
    request.delegate = job_->view2DDelegate;
    request.textures = &textures;
    for (int usage : kUsages) {
        const auto meshUsage = MeshMapUsage(usage);
        if (textureSet_.hasMeshMap && textureSet_.hasMeshMap(meshUsage)) {
            // The slot receives a callback rather than a texture, so registering it loads nothing.
            // The callback holds a plain pointer to textureSet_, which stays valid because this
            // function waits for the drawing.
            const ExportTextureSet* set = &textureSet_;
            const int width = request.width, height = request.height;
            textures.setMeshMapSlot(view2DSlotOfMeshMap(usage), [set, meshUsage, width, height] {
                return set->meshMap ? set->meshMap(meshUsage, width, height) : OGLHelpers::SharedTexture();
            });
        }
    }
    // Drawn on the GUI thread, in the context the host's 2D view uses; this thread waits for it.
    std::future<OglUtils::OglAutoTexture> future = Concurrent::run(QCoreApplication::instance()->thread(), [&] {
        OglUtils::OglAutoTexture result;
        OpenGlManager::runWithContextData(
            [&](OglUtils::OglContextData& guiContext) { result = renderViewTexture(guiContext, request); });
        return result;
    });
    OglUtils::OglAutoTexture padded;
    try {
        // An exception thrown in the GUI task is rethrown here; those derived from std::exception
        // become an ordinary fallback.
        padded = future.get();
    } catch (const std::exception&) {
        return nullptr;
    }
    textures.channels.clear();
    if (padded.id() == 0)
        return nullptr;
    return std::make_shared<OglUtils::OglAutoTexture>(padded);
}

ChannelResolution ExportInputResolver::resolveChannels(
    OglUtils::OglContextData& context, const ExportMapEntry& entry, const ExportConfig& parameters)
{
    ChannelResolution resolution;
    QSet<MapID> reported;
    // The same copy the inputs were collected on: a channel dropped for the format was never rendered.
    const ExportData::DataExportMap map = mapForFormat(entry.map, parameters);
    const QString materialName = MaterialPresenter(job_->material).sceneMaterialName();
    for (const ExportData::DataExportChannel& channel : map.channels) {
        const MapID mapId = mapIdOf(channel);
        const ResolvedInput input = resolveMap(context, map.uid, mapId, parameters);
        // With red from a rendered channel, green from a constant and blue from a missing channel,
        // outcome is 2 and allEmpty is false. With constants only, outcome stays 1 and allEmpty
        // stays true.
        if (!lastError_.isEmpty()) {
            resolution.outcome = 2;
            // Red, green and blue often name the same source; the set limits the warning to one
            // per source, while each channel still gets its input.
            if (!reported.contains(mapId)) {
                reported.insert(mapId);
                logWarning(ExportChannel::MapExporter,
                    exportTr("The input map '%1' needed by the map '%2' of the texture set '%3' isn't available "
                             "because: %4.")
                        .arg(mapId.label(job_->stack), QString::fromStdString(map.path), materialName, lastError_));
            }
        } else if (mapId.type() != MapIdType::Constant) {
            resolution.allEmpty = false;
        }
        resolution.channels.push_back({ channel, input });
    }
    // Tested on the format-adjusted map, so a map that just lost its alpha gets a white one too.
    // Maps of any other channel count pass unchanged, and outcome and allEmpty are not touched.
    if (resolution.channels.size() == 3) {
        const MapID white(MapIdType::Constant, 1u);
        ExportData::DataExportChannel alpha;
        alpha.mapIdType = PaintData::EnumBase(white.type());
        const QByteArray bytes = white.toStoredBytes();
        alpha.mapId.assign(bytes.constData(), std::size_t(bytes.size()));
        alpha.channelSrc = PaintData::EnumBase(0);
        resolution.channels.push_back({ alpha, resolveMap(context, map.uid, white, parameters) });
    }
    return resolution;
}

} // namespace Qvx
