/*
 * Turns the data of a procedural into GL surfaces by running its graph. The graph is loaded on
 * registration and again when its URL changes, and rendering works on whatever graph is then held.
 * A render goes through a RenderSetup: addSourceImage() comes first if used, collectBindings()
 * then matches values to graph inputs and data outputs to graph outputs, and render() applies the
 * values, waits for the graph and puts the results into pool surfaces. The steps share the list
 * `bound`, kept in the graph's input order, which fillDesc() also reads to describe the same
 * render. The texture transfers at the top call GL directly, so the engine's context must be
 * current.
 */
#include "paintengine/src/mirrors/EngineProcedural.h"

#include "log/src/LogManager.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineLogChannels.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/mirrors/EngineDocument.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineProceduralInputsSource.h"
#include "paintengine/src/mirrors/EngineProceduralTextureFormat.h"
#include "resources/src/LockedInstance.h"
#include "resources/src/MeshDataInputKind.h"
#include "resources/src/RenderRequest.h"
#include "resources/src/TavrelsPoolGL.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/InputInstanceBase.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/RenderResultImage.h"

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace Qvx::PaintEngine {

namespace {

using EngineProceduralBindingTypes::TweakImageMeshRender;

// Tested against output descriptions in collectBindings() and output instances in render(), so
// outputs of another type are neither bound nor enabled.
constexpr int32_t kImageOutputType = 5;

// One table shared by all instances, built during static initialisation, so its constructor must
// not rely on a GL context or a running application.
const EngineProcedural::Members kMembers;

std::string text(const TavrelAir::string& s)
{
    return std::string(s.begin(), s.end());
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// cast to unsigned char is needed since std::tolower is undefined for negative values, which plain
// char can give for non-ASCII bytes.
bool equalsIgnoringCase(const std::string& a, const TavrelAir::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The GL storage of an engine pixel format: bits 2-3 choose RGBA, BGRA, RGB or luminance, 16 adds 16-bit
// channels, 64 floats (with 16: half floats). Luminance becomes red, as the engine's surfaces store it.
struct UploadFormat
{
    // Zero marks a pixel format that cannot be uploaded; surfaceFromPixels() tests this field
    // alone.
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    // Size of a pixel in client memory, not in the texture: RGB bytes count 3 although they are
    // stored as GL_RGBA8.
    uint32_t bytesPerPixel = 0;
};

// For example 80 (64 + 16, layout 0) gives half-float RGBA at 4 x 2 = 8 bytes, and 28 (16 + 12)
// gives one 16-bit red channel at 2 bytes. Three-component pixels go into a four-component
// texture, where GL sets the absent alpha to 1.
UploadFormat uploadFormatOf(uint32_t pixelFormat)
{
    const uint32_t layout = pixelFormat & 12u;
    const bool wide = (pixelFormat & 16u) != 0, floating = (pixelFormat & 64u) != 0;
    // A bit outside the layout, 16 and 64 bits means a format this table does not describe, so the
    // empty result makes the caller give up instead of reading the buffer with a wrong pixel size.
    if ((pixelFormat & ~uint32_t(12 | 16 | 64)) != 0)
        return {};
    const uint32_t components = layout == 12 ? 1 : (layout == 8 ? 3 : 4);
    UploadFormat f;
    f.format = layout == 12 ? GL_RED : (layout == 8 ? GL_RGB : (layout == 4 ? GL_BGRA : GL_RGBA));
    if (floating && wide) {
        f.type = GL_HALF_FLOAT;
        f.internalFormat = components == 1 ? GL_R16F : GL_RGBA16F;
        f.bytesPerPixel = components * 2;
    } else if (floating) {
        f.type = GL_FLOAT;
        f.internalFormat = components == 1 ? GL_R32F : GL_RGBA32F;
        f.bytesPerPixel = components * 4;
    } else if (wide) {
        f.type = GL_UNSIGNED_SHORT;
        f.internalFormat = components == 1 ? GL_R16 : GL_RGBA16;
        f.bytesPerPixel = components * 2;
    } else {
        f.type = GL_UNSIGNED_BYTE;
        f.internalFormat = components == 1 ? GL_R8 : GL_RGBA8;
        f.bytesPerPixel = components;
    }
    return f;
}

// A new pool surface holding level 0 of an engine texture given as pixels; null for a texture without pixels
// or of a format the engine does not write.
EngineSurfaceRef surfaceFromPixels(EngineSurfacePool& pool, const TavrelTexture& texture)
{
    const UploadFormat f = uploadFormatOf(texture.pixelFormat);
    if (!texture.buffer || texture.width == 0 || texture.height == 0 || f.internalFormat == 0)
        return {};
    OglUtils::OglTextureDesc desc;
    desc.width = texture.width;
    desc.height = texture.height;
    desc.internalFormat = f.internalFormat;
    EngineSurfaceRef surface = pool.createSurface();
    surface->resetWithFormat(desc);
    // The binding, alignment and unpack buffer changed below are shared context state, so they are
    // saved here and put back after the upload.
    GLint previousTexture = 0, previousAlignment = 4, previousUnpackBuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &previousUnpackBuffer);
    // While an unpack buffer is bound, GL takes the last argument of glTexSubImage2D as an offset
    // into that buffer, not as a memory address.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // Rows are read as tightly packed. With GL's default alignment of 4, a row of three RGB byte
    // pixels (9 bytes) would be stepped over as 12 and the image would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, surface->texture().name());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width, texture.height, f.format, f.type, texture.buffer);
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(previousUnpackBuffer));
    return surface;
}

// A new pool surface for an image result: the result's GL texture adopted as it is (the result lets it go,
// so the surface alone frees it), or its pixels uploaded; null when the result holds neither.
EngineSurfaceRef surfaceFromResult(EngineSurfacePool& pool, TavrelAir::RenderResultImage& result)
{
    const TavrelTexture& texture = result.texture.texture;
    // A pixel buffer takes precedence over a texture name. With neither, surfaceFromPixels()
    // returns null because the buffer is null.
    if (texture.buffer || texture.reserved[0] == 0)
        return surfaceFromPixels(pool, texture);
    const GLuint name = texture.reserved[0];
    // Only a texture the result owns may be adopted: the surface will free it, which would pull a
    // borrowed one from under its owner.
    if (!result.ownsTexture || !glIsTexture(name))
        return {};
    // Size, format and immutability are asked of GL, so the description given to the surface
    // matches the real storage.
    GLint previous = 0, width = 0, height = 0, format = 0, immutable = GL_FALSE;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    if (width <= 0 || height <= 0)
        return {};
    OglUtils::OglTextureDesc desc;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.internalFormat = adoptedInternalFormat(GLenum(format));
    desc.flags = immutable == GL_TRUE ? uint32_t(OglUtils::OglTextureDesc::Immutable) : 0u;
    EngineSurfaceRef surface = pool.createSurface();
    surface->reformat(OglUtils::OglTexture { name, desc });
    // Ownership is given up only once the surface holds the name. On the early returns above the
    // result still owns its texture and remains responsible for it.
    result.releaseTexture();
    return surface;
}

// The owner chain's first compositing object, or null.
const EngineCompositingBase* compositingAncestor(const EngineObjectBase* object)
{
    // The walk starts at the parent, so the object itself is never the answer even if it is a
    // compositing object. A null object gives null.
    for (const EngineObjectBase* o = object ? object->parent() : nullptr; o; o = o->parent()) {
        if (const auto* c = dynamic_cast<const EngineCompositingBase*>(o))
            return c;
    }
    return nullptr;
}

} // namespace

// A setter brings the child mirrors in line with the list in the data copy, while onChange passes
// the change on as dirtiness. A new list member with child objects needs both.
EngineProcedural::Members::Members()
    : MembersBase(PaintData::DataProcedural::staticDescriptor(), nullptr)
{
    const auto pushDirty = [](EngineProcedural& p, const MemberNotification& n) { CommitPushDirty(p, n); };
    entry(UrlToTvsRes).onChange = [](EngineProcedural& p, const MemberNotification& n) {
        CommitPushDirty(p, n);
        // Without a context there is no pool to load from, so the current graph stays until
        // loadGraph() is next called, which then sees that the URL differs.
        if (n.context)
            p.loadGraph(*n.context);
    };
    entry(Outputs).onChange = pushDirty;
    entry(OutputIdentifierAlpha).onChange = pushDirty;
    entry(Tweaks).setter = [](EngineProcedural& p, EngineObjectContext& context) {
        syncChildList(p.tweakMirrors_, p.copy().tweaks, &p, context);
    };
    entry(Tweaks).onChange = pushDirty;
    entry(SourcesInputs).setter = [](EngineProcedural& p, EngineObjectContext& context) {
        syncChildList(p.inputsSourceMirrors_, p.copy().sourcesInputs, &p, context);
    };
    entry(SourcesInputs).onChange = pushDirty;
    entry(MonoChannelOutputIndex).onChange = pushDirty;
}

const EngineProcedural::Members& EngineProcedural::Members::instance()
{
    return kMembers;
}

EngineProcedural::EngineProcedural(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineObjectBase(owner, copy)
{
}

// The child mirrors go first, while this object, which they were given as their owner, is still
// whole; the graph goes last.
EngineProcedural::~EngineProcedural()
{
    inputsSourceMirrors_.clear();
    tweakMirrors_.clear();
    graph_.reset();
}

const EngineObjectBase::Members* EngineProcedural::members() const
{
    return &Members::instance();
}

// The cast is unchecked: the snapshot must be present and must be a DataProcedural.
const PaintData::DataProcedural& EngineProcedural::copy() const
{
    return *static_cast<const PaintData::DataProcedural*>(snapshot());
}

void EngineProcedural::registerInto(EngineObjectContext& context)
{
    EngineObjectBase::registerInto(context);
    loadGraph(context);
}

// Does nothing when a valid graph for the same URL is already held. Otherwise the old graph is
// dropped before the new one is opened, so an empty URL or a failed load leaves no graph, and
// render() then returns without drawing.
void EngineProcedural::loadGraph(EngineObjectContext& context)
{
    const std::string& url = copy().urlToTvsRes;
    if (graph_ && *graph_ && loadedUrl_ == url)
        return;
    graph_.reset();
    loadedUrl_.clear();
    if (url.empty())
        return;
    auto handle = std::make_unique<GraphInstanceHandle>(context.proceduralPool, url, context.resources);
    // loadedUrl_ stays empty after a failure, so the next call tries the same URL again.
    if (!*handle) {
        logError(EngineLogChannels::kEngineProcedural,
            QCoreApplication::translate("EngineProcedural", "Failed to decode Tavrel.\n%1")
                .arg(QString::fromStdString(url)));
        return;
    }
    graph_ = std::move(handle);
    loadedUrl_ = url;
}

// Identifies the texture set that mesh-map images belong to, mixing the scene material's UID with
// the document's generation. Zero means no compositing ancestor. With such an ancestor but no
// material, both inputs are 0 and the key is 0xe6546b64, so the two cases stay distinct.
uint64_t EngineProcedural::textureSetKey() const
{
    const EngineCompositingBase* compositing = compositingAncestor(this);
    if (!compositing)
        return 0;
    const EngineMaterial* material = nullptr;
    // The search begins at the compositing object itself and stops at the nearest material above
    // it.
    for (const EngineObjectBase* o = compositing; o && !material; o = o->parent())
        material = dynamic_cast<const EngineMaterial*>(o);
    const uint64_t u
        = material ? static_cast<const PaintData::DataMaterial*>(material->snapshot())->sceneMaterialUID : 0;
    const uint64_t s = material && material->document() ? material->document()->generation() : 0;
    const uint64_t m = 0xc6a4a7935bd1e995ull;
    uint64_t k = u * m;
    k ^= k >> 47;
    // Multiplying by the odd m is reversible modulo 2^64, so for one material two different
    // generations cannot give the same key.
    return ((k * m) ^ s) * m + 0xe6546b64ull;
}

// Throws without a loaded graph, so callers must check first. setup.bound receives raw pointers to
// entries of extraBindings, setup.bindings and setup.meshMapBindings; these must stay alive and in
// place until render() and fillDesc() are done.
void EngineProcedural::collectBindings(RenderSetup& setup, const std::vector<TweakBinding*>& extraBindings)
{
    if (!graph_ || !graph_->graphDesc())
        throw std::logic_error("collectBindings needs a graph");
    const TavrelAir::GraphDesc& desc = *graph_->graphDesc();
    const PaintData::DataProcedural& d = copy();

    // Images from the mirrors are appended before bindings are made from setup.sourceImages, and
    // setup.bindings is complete before addresses of its entries are taken for the lookup.
    for (const auto& mirror : inputsSourceMirrors_)
        mirror->appendImageBindings(setup.sourceImages);
    for (const PaintData::DataTweakBase* tweak : d.tweaks)
        setup.bindings.push_back(TweakBinding::forTweak(tweak));
    for (const auto& image : setup.sourceImages)
        setup.bindings.push_back(TweakBinding::forImage(image.get()));

    // Stable by identifier: the caller's bindings come first, then tweaks, then source images, and the lookup
    // takes the first of equal identifiers.
    std::vector<std::pair<std::string, TweakBinding*>> lookup;
    lookup.reserve(extraBindings.size() + setup.bindings.size());
    for (TweakBinding* b : extraBindings)
        lookup.emplace_back(EngineProceduralBindingTypes::identifierOf(*b), b);
    for (TweakBinding& b : setup.bindings)
        lookup.emplace_back(EngineProceduralBindingTypes::identifierOf(b), &b);
    std::stable_sort(lookup.begin(), lookup.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto find = [&lookup](const std::string& identifier) -> TweakBinding* {
        const auto it = std::lower_bound(lookup.begin(), lookup.end(), identifier,
            [](const auto& entry, const std::string& id) { return entry.first < id; });
        return it != lookup.end() && it->first == identifier ? it->second : nullptr;
    };

    std::vector<const TavrelAir::OutputDesc*> images;
    const TavrelAir::OutputDesc* wideAlpha = nullptr;
    for (const TavrelAir::OutputDesc& o : desc.outputs) {
        if (o.type != kImageOutputType)
            continue;
        images.push_back(&o);
        // This alpha name ignores case, while findImage() below needs an exact match: "Opacity"
        // finds an output "opacity" here but not there. The first match in graph order wins.
        if (!wideAlpha && !d.outputIdentifierAlpha.empty() && equalsIgnoringCase(d.outputIdentifierAlpha, o.identifier))
            wideAlpha = &o;
    }
    std::stable_sort(images.begin(), images.end(),
        [](const TavrelAir::OutputDesc* a, const TavrelAir::OutputDesc* b) { return a->identifier < b->identifier; });
    const auto findImage = [&images](const std::string& identifier) -> const TavrelAir::OutputDesc* {
        const TavrelAir::string id(identifier.begin(), identifier.end());
        const auto it = std::lower_bound(images.begin(), images.end(), id,
            [](const TavrelAir::OutputDesc* o, const TavrelAir::string& v) { return o->identifier < v; });
        return it != images.end() && (*it)->identifier == id ? *it : nullptr;
    };

    setup.monoChannelOutputIndex = d.monoChannelOutputIndex;
    for (const PaintData::DataProceduralOutput& out : d.outputs) {
        const TavrelAir::OutputDesc* found = findImage(out.identifier);
        if (!found) {
            logError(EngineLogChannels::kEngineProcedural,
                QStringLiteral("Output identifier '") + QString::fromStdString(out.identifier)
                    + QStringLiteral("' not found."));
            continue;
        }
        const OutputOptions options = parseOutputOptions(text(found->userTag));
        OutputBinding b;
        b.channelTypes = out.channelTypes;
        b.outputUid = found->uid;
        // The common alpha output serves the other outputs but is not made its own alpha.
        if (wideAlpha && wideAlpha != found) {
            b.hasAlpha = true;
            b.alphaOutputUid = wideAlpha->uid;
        }
        // An alpha named by the output itself replaces the common one; if that name is not found,
        // the common one stays.
        if (!out.identifierAlpha.empty()) {
            if (const TavrelAir::OutputDesc* alpha = findImage(out.identifierAlpha)) {
                b.hasAlpha = true;
                b.alphaOutputUid = alpha->uid;
            }
        }
        // Zero in the data means no choice was made there, so the colour space parsed from the
        // graph output's user tag applies.
        b.colorSpace = int32_t(out.colorSpace) != 0 ? int32_t(out.colorSpace) : options.colorSpace;
        b.alphaMode = options.alphaMode;
        b.format = found->defaultFormat;
        setup.outputs.push_back(b);
    }

    bool keyed = false;
    uint64_t key = 0;
    // Visiting inputs in the description's order gives setup.bound the order that render() depends
    // on. An input with a matching binding is settled by it, even when bind() refuses; only
    // unmatched image inputs are considered as mesh maps.
    for (const auto& input : desc.inputs) {
        if (!input)
            continue;
        if (TweakBinding* b = find(text(input->identifier))) {
            if (EngineProceduralBindingTypes::bind(*b, *input))
                setup.bound.push_back(b);
            continue;
        }
        if (!input->isImage())
            continue;
        const auto [isMeshMap, kind] = meshDataInputKind(*input);
        if (!isMeshMap)
            continue;
        // The key is the same for all mesh maps of this graph, so the owner chain is walked at
        // most once, and not at all when no mesh map is needed.
        if (!keyed) {
            key = textureSetKey();
            keyed = true;
        }
        setup.meshMapImages.push_back(std::make_unique<TweakImageMeshRender>(
            EngineProceduralBindingTypes::TweakImageDescription { text(input->identifier), 0, 0, 7 }, uint32_t(kind),
            key));
        setup.meshMapBindings.push_back(TweakBinding::forImage(setup.meshMapImages.back().get()));
        TweakBinding& b = setup.meshMapBindings.back();
        EngineProceduralBindingTypes::bind(b, *input);
        setup.bound.push_back(&b);
    }
}

// Takes ownership and throws on null. Call it before collectBindings(), which makes the bindings:
// an image added later is not bound to any input.
void EngineProcedural::RenderSetup::addSourceImage(std::unique_ptr<EngineProceduralBindingTypes::TweakImageBase> image)
{
    if (!image)
        throw std::invalid_argument("Null pointer in 'push_back()'");
    sourceImages.push_back(std::move(image));
}

// Requests whose output yields no usable image keep the surface they had; null requests and those
// with uid 0 are skipped.
void EngineProcedural::RenderSetup::render(
    RenderContext& context, EngineProcedural& procedural, const std::vector<OutputRequest*>& requests)
{
    GraphInstanceHandle* handle = procedural.graph();
    if (!handle || !*handle)
        return;
    if (context.meshCache) {
        for (const auto& image : meshMapImages)
            image->updateFromMesh(context.imageJob, *context.meshCache);
    }
    if (context.surfaces) {
        for (const auto& image : sourceImages) {
            if (auto* source = dynamic_cast<EngineProceduralInputsSource::TweakImageSource*>(image.get()))
                source->renderImage(context.imageJob, *context.surfaces, context.variation);
        }
        // The graph reads the converted images within this call.
        if (context.imageJob.queue)
            context.imageJob.queue->flush();
    }

    // Declared outside the block so that the instance is locked only while values are set and the
    // request is made, not during the wait.
    std::unique_ptr<Tavrels::RenderRequest> request;
    bool usedImage = false;
    {
        Tavrels::LockedInstance locked(*handle);
        TavrelAir::GraphInstance& instance = *locked.instance();
        // A single forward walk, so `bound` must follow the order of the instance's inputs. With
        // inputs 1 to 4 and bindings for 2 and 4, inputs 1 and 3 are reset. A binding out of order
        // would never match, and the inputs after it would all be reset.
        auto next = bound.begin();
        for (TavrelAir::InputInstanceBase* input : instance.inputs) {
            if (next != bound.end() && (*next)->inputUid == input->desc->uid) {
                EngineProceduralBindingTypes::apply(**next, *input);
                usedImage = usedImage || (*next)->kind == TweakBinding::ImageKind;
                ++next;
            } else {
                // The instance outlives a render, so an input without a binding must not keep the
                // value an earlier one gave it.
                input->reset();
            }
        }
        // Only requested image outputs are enabled, which also switches off those left on by an
        // earlier render.
        for (TavrelAir::OutputInstance* output : instance.outputs) {
            output->enabled = output->desc->type == kImageOutputType
                && std::any_of(requests.begin(), requests.end(), [output](const OutputRequest* r) {
                       return r && r->outputUid != 0 && r->outputUid == output->desc->uid;
                   });
        }
        // Video memory freed by earlier work is available to the render.
        if (context.surfaces) {
            context.surfaces->pumpReadback();
            context.surfaces->purgeReleased();
        }
        request = Tavrels::RenderRequest::make(locked, 0);
    }
    if (!request)
        return;
    request->wait();
    // The render reads the bound images, so they may be released only after the wait.
    if (usedImage) {
        for (TweakBinding* b : bound) {
            if (auto* image = b->image())
                image->releaseImage();
        }
    }
    for (OutputRequest* r : requests) {
        if (!r || r->outputUid == 0 || !context.surfaces)
            continue;
        TavrelAir::FrameworkPtr<TavrelAir::RenderResultBase> result = request->takeResult(r->outputUid);
        // The cast gives null both for an absent result and for one that is not an image.
        auto* image = dynamic_cast<TavrelAir::RenderResultImage*>(result.get());
        if (!image)
            continue;
        EngineSurfaceRef surface = surfaceFromResult(*context.surfaces, *image);
        if (surface)
            r->surface = std::move(surface);
    }
}

// A zero mask selects by index, and an index past the end gives null. Otherwise the first output
// sharing a bit with the mask wins: with channelTypes 1 and 6, mask 4 finds the second and mask 8
// finds none. The pointer refers into `outputs`, so it lasts only while that list is unchanged.
const EngineProcedural::OutputBinding* EngineProcedural::RenderSetup::findOutput(uint32_t channelMask) const
{
    if (channelMask == 0)
        return monoChannelOutputIndex < outputs.size() ? &outputs[monoChannelOutputIndex] : nullptr;
    for (const OutputBinding& o : outputs) {
        if ((o.channelTypes & channelMask) != 0)
            return &o;
    }
    return nullptr;
}

// Counts bindings, not roles: one that uses the uid as both colour and alpha counts once. With
// bindings (7, alpha 9) and (9, no alpha), uid 9 counts 2 and uid 7 counts 1.
uint32_t EngineProcedural::RenderSetup::countOutputUses(uint32_t uid) const
{
    return uint32_t(std::count_if(outputs.begin(), outputs.end(),
        [uid](const OutputBinding& o) { return o.outputUid == uid || (o.hasAlpha && o.alphaOutputUid == uid); }));
}

// Describes the render of one output from the same `bound` list, in the same order, that render()
// applies. Call it after collectBindings(); earlier the tweak list would be empty.
void EngineProcedural::RenderSetup::fillDesc(
    EngineProceduralDesc& desc, const RenderContext& context, const OutputBinding& output) const
{
    desc.outputId = output.outputUid;
    desc.alphaOutputId = output.hasAlpha ? output.alphaOutputUid : 0;
    desc.tweaks.clear();
    desc.tweaks.reserve(bound.size());
    for (const TweakBinding* b : bound) {
        EngineProceduralTweakValue v;
        const EngineProceduralBindingTypes::TweakKeyValue key = EngineProceduralBindingTypes::snapshot(*b);
        v.inputId = key.inputUid;
        // Copies exactly the size of v.words, so the snapshot's value must hold at least that many
        // bytes.
        std::memcpy(v.words.data(), key.value.data(), sizeof v.words);
        // Only source images add an image snapshot, taken for the context's variation; other
        // bindings, mesh maps included, are described by their value words alone.
        if (const auto* source = dynamic_cast<const EngineProceduralInputsSource::TweakImageSource*>(b->image()))
            v.image = source->snapshot(context.variation);
        desc.tweaks.push_back(std::move(v));
    }
}

} // namespace Qvx::PaintEngine
