/*
 * Copies source pixels into mesh-space stamps by pairing each queued stamp with an entry that
 * names where its pixels come from. copyStamp3D adds nodes to the cache's stamp list and pushes
 * one entry per node, so the list and sourceEntries must stay in step. drawListWithCopies walks
 * both together: takeCopy obtains a copy through renderCopy and renderStampSpaceCopy and leaves it
 * in pendingRender, and the drawer is called right after. An instance's entry can outlive the
 * list, so the list is first drawn, then renderPendingCopies runs, and only then is the cache
 * invalidated.
 */
#include "paintengine/src/strokes/EngineStampsConsumerCopyBase3D.h"

#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglStates.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/strokes/EngineStampOrigin.h"
#include "paintengine/src/strokes/EngineStampTriangles.h"
#include "paintengine/src/strokes/EngineStampsTriangleQueue.h"
#include "paintengine/src/tiles/EngineStampPrograms.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace Qvx::PaintEngine {

namespace {

// The mesh in the stamp's space: the stamp square 0..1 fills the target, depth along the stamp's axis.
const char* const kCopyVertexBody = R"(QVX_IN(vec2,auv)
QVX_IN(vec4,apos)
uniform mat4 uproj;
QVX_OUT(vec2,vuv)
#ifdef QVX_SL_NORMAL
QVX_IN(vec3,anrm)
QVX_IN(vec3,atng)
QVX_IN(vec3,abit)
QVX_OUT(vec3,vnrmw)
QVX_OUT(vec3,vtngw)
QVX_OUT(vec3,vbitw)
#endif
void main()
{
    vec4 p = uproj * apos;
    p.xy = p.xy * 2.0 - p.w;
    p.z = -p.z;
    gl_Position = p;
    vuv = auv;
#ifdef QVX_SL_NORMAL
    vnrmw = anrm;
    vtngw = atng;
    vbitw = abit;
#endif
}
)";

// The source at the fragment's mesh UV, from the four texels around it weighted by the UV coverage: texels
// outside the UV islands never reach the copy, and a fragment that sees only such texels is left out.
const char* const kCopyFragmentBody = R"(QVX_IN(vec2,vuv)
uniform vec4 uuvtr;
QVX_SAMPLER(ucolsmp)
QVX_SAMPLER(uuvmsksmp)
uniform vec2 ucolinvsize;
uniform vec4 usrfsize;
#ifdef QVX_SL_NORMAL
QVX_IN(vec3,vnrmw)
QVX_IN(vec3,vtngw)
QVX_IN(vec3,vbitw)
uniform mat4 uproj;
#endif
void main()
{
    vec2 q = vuv * usrfsize.xy - 0.5;
    vec2 i = floor(q);
    vec2 f = q - i;
    // Smooth between texels while a fragment covers less than one, nearest once it covers half a texel; the
    // blend is written out so that it stays defined where both edges meet.
    vec2 g = clamp(max(abs(dFdx(vuv)), abs(dFdy(vuv))) * usrfsize.xy - 0.25, 0.0, 0.5);
    vec2 s = clamp((f - g) / max(vec2(1.0) - 2.0 * g, vec2(1e-6)), 0.0, 1.0);
    f = s * s * (3.0 - 2.0 * s);
    vec2 c = (i + 0.5) * usrfsize.zw;
    vec2 cc = c * uuvtr.xy + uuvtr.zw;
    float w00 = textureLod(uuvmsksmp, c, 0.0).r;
    float w01 = textureLod(uuvmsksmp, c + vec2(0.0, usrfsize.w), 0.0).r;
    float w10 = textureLod(uuvmsksmp, c + vec2(usrfsize.z, 0.0), 0.0).r;
    float w11 = textureLod(uuvmsksmp, c + usrfsize.zw, 0.0).r;
    vec4 c00 = textureLod(ucolsmp, cc, 0.0) * w00;
    vec4 c01 = textureLod(ucolsmp, cc + vec2(0.0, ucolinvsize.y), 0.0) * w01;
    vec4 c10 = textureLod(ucolsmp, cc + vec2(ucolinvsize.x, 0.0), 0.0) * w10;
    vec4 c11 = textureLod(ucolsmp, cc + ucolinvsize, 0.0) * w11;
    vec4 col = mix(mix(c00, c10, f.x), mix(c01, c11, f.x), f.y);
    float w = mix(mix(w00, w10, f.x), mix(w01, w11, f.x), f.y);
    if (w == 0.0)
        discard;
    col /= w;
#ifdef QVX_SL_NORMAL
    // The premultiplied normal, turned from the mesh's tangent frame into the stamp's.
    float a = col.a;
    vec3 n = vec3(0.0, 0.0, 1.0);
    if (a > 0.0) {
        vec3 e = a < 1.0 ? col.rgb / a : col.rgb;
        e = e * 2.0 - 1.0;
        n = dot(e, e) > 0.0 ? normalize(e) : vec3(0.0, 0.0, 1.0);
    }
    float d = abs(dot(vtngw, cross(vbitw, vnrmw)));
    float invd = d <= 1e-5 ? 1e5 : 1.0 / d;
    vec3 t0 = cross(vbitw, vnrmw) * invd;
    vec3 t1 = cross(vnrmw, vtngw) * invd;
    mat3 P = transpose(mat3(uproj));
    vec2 xy = vec2(dot(vec2(dot(P[0], t0), dot(P[0], t1)), n.xy), dot(vec2(dot(P[1], t0), dot(P[1], t1)), n.xy));
    float z = clamp(n.z, 0.0, 1.0);
    float l = dot(xy, xy);
    if (l > 0.0)
        xy *= sqrt((1.0 - z * z) / l);
    col = vec4((vec3(xy, z) * 0.5 + 0.5) * a, a);
#endif
    QVX_FRAGCOLOR = col;
}
)";

constexpr const char* kNormalDefine = "#define QVX_SL_NORMAL \n";

// False for a null surface, one without a texture, or a grid of more than one tile: the copy
// shader has a single colour sampler, so only a 1 by 1 grid can feed it.
bool singleTexture(const EngineTiledSurface* surface)
{
    const EngineSurface* first = surface ? surface->firstSurface() : nullptr;
    return first && first->hasTexture() && surface->grid().columns == 1 && surface->grid().rows == 1;
}

// Makes the slot's surface a single texture of w x h in `format` when it is not one.
void ensureTexture(EngineSurfaceRef& slot, EngineSurfacePool& pool, GLenum format, int32_t w, int32_t h)
{
    if (!slot)
        slot = pool.createSurface();
    // Storage is kept when the format and both sizes match, so repeated copies of one size do not
    // reallocate; old pixels then remain until the caller clears them.
    const bool fits = slot->hasTexture() && slot->texture().desc().internalFormat == format
        && int32_t(slot->texture().desc().width) == w && int32_t(slot->texture().desc().height) == h;
    if (fits)
        return;
    OglUtils::OglTextureDesc desc;
    desc.internalFormat = format;
    desc.width = uint32_t(w);
    desc.height = uint32_t(h);
    slot->resetWithFormat(desc);
}

// Reads through node.page, which must not be null; both callers test it before the call.
const EngineStampItem3D& itemOf(const EngineStampsTriangleEntry& node)
{
    return EngineStampPage3D::from(node.page)->items()[node.stampIndex];
}

} // namespace

std::pair<std::string, std::string> stampSpaceCopyProgramTexts(bool normal)
{
    // GLSL wants the version directive ahead of other code, and the define must precede the bodies
    // whose #ifdef blocks test it. Both stages share the head so that their varyings match.
    const std::string head = std::string(ProgramText::kVersionHeader) + (normal ? kNormalDefine : "");
    return { head + ProgramText::kVertexPrelude + kCopyVertexBody,
        head + ProgramText::kFragmentPrelude + kCopyFragmentBody };
}

// Entries pair with list nodes by position and may point at them, so they go whenever the base
// clears the list; leftovers would shift the pairing for the nodes added next.
void EngineStampsConsumerCopyBase3D::Cache::invalidate()
{
    EngineStampsConsumerRoi3D::Cache::invalidate();
    sourceEntries.clear();
}

EngineStampsConsumerCopyBase3D::EngineStampsConsumerCopyBase3D(const EngineCopyConsumerParams& params)
    : CopyBase(params)
{
}

// Copies still held by the entries are released in this body, which runs before the base
// destructor resets the drawer and the output.
EngineStampsConsumerCopyBase3D::~EngineStampsConsumerCopyBase3D()
{
    for (EngineCopySourceEntry& e : instances)
        e.reset();
}

void EngineStampsConsumerCopyBase3D::beginEvaluator(
    EngineStampsFlattenCache& holder, EngineEmitterEvalBase* evaluator, const Request& request)
{
    // The base call comes first because it settles which cache is in use, and copyCache()
    // dereferences that cache.
    EngineStampsConsumerRoi3D::beginEvaluator(holder, evaluator, request);
    beginSourceMask(copyCache().savedSourceMask, cache->stampCount() != 0);
}

void EngineStampsConsumerCopyBase3D::createCache(EngineStampsFlattenCache& holder)
{
    // copyCache() casts to this class's Cache without a check, so the holder must be given this
    // type and not the base one.
    holder.setCache(std::make_unique<Cache>(tileRenderer->stampDrawing().createStampList3D(*stampsContext)));
}

void EngineStampsConsumerCopyBase3D::makeCopyDrawer()
{
    prepareDrawerTarget();
    drawer = tileRenderer->stampDrawing().createDrawer3D(*stampsContext);
}

// With 6 cached entries and skipCount 6 the first call reads index 0, and the next, at 5, reads
// index 1. If skipCount exceeds the number of entries, `entry` is left as it was but the count
// still drops. skipCount must not be 0 here, as it is unsigned and would wrap; the callers check.
void EngineStampsConsumerCopyBase3D::takeCachedEntry(EngineCopySourceEntry& entry)
{
    std::deque<EngineCopySourceEntry>& cached = copyCache().sourceEntries;
    if (skipCount <= cached.size())
        entry = cached[cached.size() - std::size_t(skipCount)];
    --skipCount;
}

EngineMeshStampNode EngineStampsConsumerCopyBase3D::queueNode(
    EngineStampPage3D*, uint64_t, const EngineStampBox3D& box, bool source)
{
    // Sources and destinations share one list but mark separate masks with separate set ids, so
    // reading a region does not mark it as drawn. The list can call flush() through this context,
    // which empties the list and sourceEntries.
    EngineRoiStampAddContext add { &streamBinder, source ? &sourceMask : roiMask,
        source ? &sourceMarkedSetId : &markedSetId, [this] { flush(); } };
    return copyCache().stamps->addNode(add, box);
}

void EngineStampsConsumerCopyBase3D::copyStamp3D(
    EngineStampPage3D* page, uint64_t index, uint64_t instance, uint32_t flags)
{
    checkCopyIndex(instance, kInstances);
    EngineCopySourceEntry& entry = instances[std::size_t(instance)];
    // Ends the instance's chain: nothing is queued, and the next stamp that has a source starts
    // again from lastStamps.
    if (!(flags & CopyStampHasSource)) {
        entry.reset();
        return;
    }
    // Only the start of a chain queues a source of its own; afterwards the previous destination
    // serves. Stamps A, B, C after a source S give nodes S, A, B, C with entries None, S, A, B. On
    // a replay the first stamp therefore uses up two of skipCount.
    if (entry.state == EngineCopySourceEntry::None) {
        if (skipCount != 0) {
            takeCachedEntry(entry);
        } else {
            const LastStamp& last = lastStamps[std::size_t(instance)];
            // With no earlier stamp there is nothing to copy from, so this stamp is dropped.
            if (!last.page)
                return;
            EngineMeshStampList& list = *copyCache().stamps;
            const EngineStampBox3D box = list.stampBox(last.page, last.index);
            if (list.acceptsQuery(box)) {
                // The entry is pushed after the node is added, since a flush during the add clears
                // sourceEntries; pushed earlier, it would be lost and the pairing broken.
                const EngineMeshStampNode node = queueNode(last.page, last.index, box, true);
                // A source node is not drawn: its entry says it has no source.
                copyCache().sourceEntries.push_back(EngineCopySourceEntry {});
                entry.reset();
                entry.state = EngineCopySourceEntry::ListNode;
                entry.ref = node.node;
                entry.scale = node.scale;
            } else {
                // Too large for the triangle query: copied from the whole mesh, after what is queued is drawn.
                entry.reset();
                entry.state = EngineCopySourceEntry::WholeMesh;
                entry.ref = &last.page->items()[last.index];
                entry.scale = list.defaultScale();
                // Same order as flush(). The entry is already WholeMesh, so renderPendingCopies
                // passes over it, and its ref is a page item rather than one of the nodes dropped
                // here.
                markEverything();
                drawListWithCopies();
                renderPendingCopies();
                cache->invalidate();
            }
        }
    }
    // This stamp's node is already in the cached list, so only its entry is fetched and nothing is
    // queued.
    if (skipCount != 0) {
        takeCachedEntry(entry);
        return;
    }
    EngineMeshStampList& list = *copyCache().stamps;
    const EngineStampBox3D box = list.stampBox(page, index);
    if (!list.acceptsQuery(box)) {
        // Too large: drawn at once over the whole mesh with its copy, after everything queued.
        markEverything();
        // Makes the base destructor drop the 3-D dirty box instead of reporting `bounds`, which
        // this stamp does not extend.
        allBlocks = true;
        if (entry.state != EngineCopySourceEntry::None) {
            if (!drawer)
                makeCopyDrawer();
            // Queued stamps are drawn first to keep the stroke's order. If the source is a list
            // node, renderPendingCopies stores its copy in `entry` before invalidate() drops that
            // node, and takeCopy then only hands it over.
            drawListWithCopies();
            renderPendingCopies();
            cache->invalidate();
            takeCopy(instance, entry);
            if (drawer)
                drawer->drawStamp(streamBinder, page->items()[index]);
            pendingRender.reset();
        }
        entry.reset();
        entry.state = EngineCopySourceEntry::WholeMesh;
        entry.ref = &page->items()[index];
        entry.scale = list.defaultScale();
        return;
    }
    // The destination node carries the entry as its source; the node itself is the next stamp's source.
    const EngineMeshStampNode node = queueNode(page, index, box, false);
    // If the add flushed, renderPendingCopies has already put a list-node source's copy into
    // `entry`, a reference into `instances`, so the pushed entry no longer needs the dropped node.
    copyCache().sourceEntries.push_back(entry);
    entry.reset();
    entry.state = EngineCopySourceEntry::ListNode;
    entry.ref = node.node;
    entry.scale = node.scale;
    // Only destinations extend the box; source nodes are not drawn and leave it alone.
    for (int axis = 0; axis < 3; ++axis) {
        bounds[size_t(axis)] = std::min(bounds[size_t(axis)], box.minimum[axis]);
        bounds[size_t(axis) + 3] = std::max(bounds[size_t(axis) + 3], box.maximum[axis]);
    }
}

void EngineStampsConsumerCopyBase3D::drawListWithCopies()
{
    if (streamBinder)
        streamBinder->release();
    if (!cache)
        return;
    Cache& c = copyCache();
    if (!c.stamps || c.stamps->nodeCount() == 0 || roiMask->isEmpty())
        return;
    if (!drawer)
        makeCopyDrawer();
    // Blocks marked since the target was opened need their storage before a node draws into them.
    if (output)
        tileRenderer->commitTouchedPages();
    std::size_t k = 0;
    // Both advance in the loop header, so `continue` moves them together; a skipped node must not
    // shift later nodes onto the wrong entry.
    for (const EngineStampsTriangleEntry* node = c.stamps->firstNode(); node && k < c.sourceEntries.size();
         node = node->next, ++k) {
        EngineCopySourceEntry& entry = c.sourceEntries[k];
        if (entry.state == EngineCopySourceEntry::None || !node->page)
            continue;
        // The instance is read from the item's origin because one list can mix nodes of several
        // instances.
        takeCopy(stampOriginCopy(itemOf(*node).origin), entry);
        drawer->drawNode(streamBinder, *c.stamps, *node);
        // The drawer takes the copy; one it did not take goes now.
        pendingRender.reset();
    }
}

void EngineStampsConsumerCopyBase3D::takeCopy(uint64_t instance, EngineCopySourceEntry& entry)
{
    // Moving the render out of the shared holder empties it for every entry that shares it:
    // hasCopy() turns false for them, and a later take renders anew.
    if (entry.hasCopy()) {
        pendingRender = std::move(*entry.copy);
        entry.copy.reset();
        return;
    }
    entry.copy.reset();
    pendingRender = renderCopy(instance, entry);
}

void EngineStampsConsumerCopyBase3D::renderPendingCopies()
{
    for (std::size_t i = 0; i < instances.size(); ++i) {
        EngineCopySourceEntry& e = instances[i];
        // WholeMesh entries are left out because their ref is a page item and can be rendered
        // later, whereas a list node is gone once the cache is invalidated.
        if (e.state == EngineCopySourceEntry::ListNode && !e.hasCopy())
            e.copy = std::make_shared<std::unique_ptr<EngineSourceRender>>(renderCopy(i, e));
    }
}

std::unique_ptr<EngineSourceRender> EngineStampsConsumerCopyBase3D::renderCopy(
    uint64_t instance, const EngineCopySourceEntry& entry)
{
    checkCopyIndex(instance, kInstances);
    EngineTextureSetContext* set = stampsContext->textureSet;
    EngineMeshCache* mesh = set ? EngineMeshCache::acquire(*set) : nullptr;
    EngineSurfacePool* pool = set ? set->frame().backEnd().surfacePool : nullptr;
    EngineSurfaceRef& target = copyCache().copySurfaces[std::size_t(instance)];
    // The caller gets an empty render rather than null, so an entry that stores it still answers
    // true to hasCopy().
    if (!mesh || !pool || !mesh->meshBuffers().mesh())
        return std::make_unique<EngineSourceRender>();
    if (!target)
        target = pool->createSurface();
    const EngineSurfaceRef mask = mesh->meshMap(
        *renderContext, *pool, EngineMeshCache::CoverageMap, set->resolutionLog2X(), set->resolutionLog2Y());
    if (!mask)
        return std::make_unique<EngineSourceRenderCopy>(EngineTiledSurface(target.get()));
    if (entry.state == EngineCopySourceEntry::ListNode) {
        const EngineStampsTriangleEntry* node = entry.node();
        if (node && node->page && !node->range.isEmpty()) {
            const EngineStampItem3D& item = itemOf(*node);
            // Length of the matrix's first column, as the floats are column-major: (3, 0, 4) gives
            // 5. Together with the node's scale it decides the edge of the square copy.
            const float length = Eigen::Vector3f(item.transform[0], item.transform[1], item.transform[2]).norm();
            const int32_t edge = copyTextureEdge(std::max(width, height), entry.scale, length);
            if (!streamBinder)
                streamBinder.emplace(mesh->stampGeometry().elementStream());
            // The triangles are bound again in the copy's own vertex array.
            streamBinder->release();
            renderStampSpaceCopy(target, edge, edge, *mask, item.transform, instance,
                [this, node] { drawStreamRange(*streamBinder, node->range); });
            streamBinder->release();
        }
    } else if (entry.state == EngineCopySourceEntry::WholeMesh && entry.item()) {
        if (streamBinder)
            streamBinder->release();
        const OglUtils::OglMesh* gpu = mesh->meshBuffers().mesh();
        const GLsizei count = GLsizei(mesh->meshBuffers().indexCount());
        // No triangle range exists here, so the whole index buffer is drawn, and the copy is
        // `width` by `height` instead of a computed square.
        renderStampSpaceCopy(target, width, height, *mask, entry.item()->transform, instance, [gpu, count] {
            // The element buffer binding belongs to the bound vertex array, so it is set inside
            // the callback, after renderStampSpaceCopy has bound its own.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->indexBuffer());
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        });
    }
    return std::make_unique<EngineSourceRenderCopy>(EngineTiledSurface(target.get()));
}

void EngineStampsConsumerCopyBase3D::renderStampSpaceCopy(EngineSurfaceRef& target, int32_t w, int32_t h,
    const EngineSurface& uvMask, const float* stampMatrix, uint64_t instance, const DrawTriangles& draw)
{
    EngineTextureSetContext* set = stampsContext->textureSet;
    EngineMeshCache* mesh = set ? EngineMeshCache::acquire(*set) : nullptr;
    EngineSurfacePool* pool = set ? set->frame().backEnd().surfacePool : nullptr;
    if (!mesh || !pool || !mesh->meshBuffers().mesh() || w <= 0 || h <= 0)
        return;
    const Eigen::Matrix4f m = Eigen::Map<const Eigen::Matrix4f>(stampMatrix);
    // A negative determinant reverses the winding, as with diag(-1, 1, 1), whose determinant is
    // -1, so front faces are culled instead of back ones. Instance 0 culls back faces whatever its
    // matrix.
    const bool mirrored = instance != 0 && m.topLeftCorner<3, 3>().determinant() < 0.f;

    EngineTiledSurface* source = sourceSurface();
    const bool single = singleTexture(source);
    const EngineSurface* first = single ? source->firstSurface() : nullptr;
    // The copy keeps the source's format, and falls back to GL_RGBA16F only without a source.
    const GLenum format = first ? first->texture().desc().internalFormat
                                : (source ? source->desc().internalFormat : GLenum(GL_RGBA16F));
    ensureTexture(target, *pool, format, w, h);
    // One depth texture serves all instances; it follows the current copy's size and is cleared
    // below, so no depth carries over between copies.
    ensureTexture(copyCache().depthSurface, *pool, GL_DEPTH_COMPONENT32F, w, h);

    const bool normal = stampsContext->mode == 4;
    const std::pair<std::string, std::string> texts = stampSpaceCopyProgramTexts(normal);
    OglUtils::OglProgram* program
        = renderContext->programs().program(texts.first, texts.second, StampProgramText::meshAttributes(normal, false));
    if (!program)
        return;

    OglUtils::OglStates states;
    states.set(OglUtils::OglStates::DepthTest, true);
    states.set(OglUtils::OglStates::CullFace, true);
    states.cullFace = mirrored ? GL_FRONT : GL_BACK;
    [[maybe_unused]] const auto scope = renderContext->bindRenderTarget(
        target->texture().texture(), states, copyCache().depthSurface->texture().texture());
    renderContext->glState()->setStates(states);
    // Alpha starts at 0, so texels that no triangle reaches, or that the shader discards for lack
    // of coverage, stay transparent.
    renderContext->glState()->clear({ 1.f, 0.f, 1.f, 0.f }, 1.0f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float sw = source ? float(source->desc().width) : float(width);
    const float sh = source ? float(source->desc().height) : float(height);
    // Identity mapping with no texel step, kept when there is no single source texture and the
    // black one is bound below.
    std::array<float, 4> uvTransform { 1.f, 1.f, 0.f, 0.f };
    std::array<float, 2> inverseSize { 0.f, 0.f };
    if (first) {
        // The rectangle (0, 0, sw, sh) of the source within its texture.
        const EngineRect b = first->bounds();
        // At least 1, so an empty rectangle cannot cause a division by zero.
        const float bw = float(std::max(b.width(), 1));
        const float bh = float(std::max(b.height(), 1));
        // Maps a UV on the whole source to one within the texture's rectangle. With sw 1024, x0
        // 256 and a width of 512, the scale is 2 and the offset -0.5: u 0.5 is source pixel 512,
        // which gives 0.5, the middle of the rectangle.
        uvTransform = { sw / bw, sh / bh, -float(b.x0) / bw, -float(b.y0) / bh };
        inverseSize = { 1.f / float(first->texture().desc().width), 1.f / float(first->texture().desc().height) };
    }
    // The shader finds its four texels with this: at width 1024, u 0.25 becomes 255.5, so texels
    // 255 and 256 are blended from a fraction of 0.5.
    const std::array<float, 4> surfaceSize { sw, sh, 1.f / sw, 1.f / sh };

    OglUtils::OglProgram::Binder binder(*program);
    // The shader blends the four texels itself so that each is weighted by its coverage first; the
    // sampler only has to fetch single texels.
    const OglUtils::OglSamplerParam nearest[]
        = { { GL_TEXTURE_MIN_FILTER, GL_NEAREST, {} }, { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} } };
    const OglUtils::OglProgram::TextureBinding colour(binder, "ucolsmp",
        first ? first->texture().name() : renderContext->blackTexture(), std::begin(nearest), std::end(nearest));
    const OglUtils::OglProgram::TextureBinding coverage(
        binder, "uuvmsksmp", uvMask.texture().name(), std::begin(nearest), std::end(nearest));
    OglUtils::setVec4(binder.uniform("uuvtr"), uvTransform.data());
    OglUtils::setVec2(binder.uniform("ucolinvsize"), inverseSize.data());
    OglUtils::setVec4(binder.uniform("usrfsize"), surfaceSize.data());
    OglUtils::setMat4(binder.uniform("uproj"), stampMatrix);

    // A vertex array made for this draw alone keeps its attribute and element bindings apart from
    // others.
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    {
        // Must exist before draw() issues the triangles, and the inner block ends it while
        // vertexArray is still bound.
        const OglUtils::OglVertexAttribBinder attributes(
            mesh->meshBuffers().mesh()->vertices(), program->attributeLocations());
        draw();
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void EngineStampsConsumerCopyBase3D::flush()
{
    // Destinations are drawn while their nodes exist, then list-node sources still held by
    // `instances` are rendered, and the list goes last; clearing it sooner would leave entries
    // pointing at dropped nodes.
    markEverything();
    drawListWithCopies();
    renderPendingCopies();
    cache->invalidate();
}

void EngineStampsConsumerCopyBase3D::openOutput()
{
    openCopyOutput();
}

void EngineStampsConsumerCopyBase3D::endEvaluator()
{
    // The cache is not invalidated here: the list and its entries stay for a later evaluator,
    // which steps over them through skipCount.
    drawListWithCopies();
    for (EngineCopySourceEntry& e : instances)
        e.reset();
    pendingRender.reset();
    streamBinder = boost::none;
    drawer.reset();
    finishEvaluator();
    // Stored only for a valid cache whose stamp count changed or that has no valid saved mask;
    // beginEvaluator hands the stored mask back to beginSourceMask.
    if (cache && !cache->invalid && (cache->stampCount() != startCount || !cache->savedMask.isValid()))
        copyCache().savedSourceMask.assign(sourceMask);
}

} // namespace Qvx::PaintEngine
