/*
 * Turns 3-D stamps into queue entries that pair each stamp with the mesh triangles under its box.
 * A caller takes a box from stampBox, may test it with acceptsQuery, then passes it to add or
 * addNode, which both go through queueStamp. That method carries the consumer's mask, marked set
 * and stream binder into the queue and hands the updated set id back. The list borrows its mesh
 * cache, so belongsToMesh tells whether that cache is still the current one.
 */
#include "paintengine/src/strokes/EngineMeshStampList3D.h"

#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/strokes/EngineStampTriangles.h"

namespace Qvx::PaintEngine {

std::unique_ptr<EngineMeshStampList3D> EngineMeshStampList3D::create(EngineTextureSetContext& context)
{
    EngineMeshCache* cache = EngineMeshCache::acquire(context);
    if (!cache)
        return nullptr;
    return std::unique_ptr<EngineMeshStampList3D>(new EngineMeshStampList3D(context, *cache));
}

// The queue is built on *idleBinding_, so idleBinding_ has to stay declared before queue_;
// destruction then also runs queue first.
EngineMeshStampList3D::EngineMeshStampList3D(EngineTextureSetContext& context, EngineMeshCache& cache)
    : material_(&context.textureSet())
    , cache_(&cache)
    , cacheSerial_(cache.serial())
    , margin_(stampTexelMargin(cache.stampGeometry().texelScale(), context.resolutionLog2X(), context.resolutionLog2Y())
                  .x())
    , volume_(cache.meshBuffers().volume())
    , idleBinding_(std::make_unique<EngineStampsElementStream>(cache.stampGeometry().elementStream()))
    , queue_(std::make_unique<EngineStampsTriangleQueue>(context.boxQuery(), cache.stampGeometry(), *idleBinding_))
{
}

EngineMeshStampList3D::~EngineMeshStampList3D() = default;

bool EngineMeshStampList3D::belongsToMesh() const
{
    // The address is compared before any serial is read, so a null or different cache ends the
    // test without touching cache_. The serial catches a new cache at the old address.
    const auto* current = dynamic_cast<const EngineMeshCache*>(material_->meshCache());
    return current == cache_ && current->serial() == cacheSerial_;
}

EngineStampBox3D EngineMeshStampList3D::stampBox(EngineStampPage3D* page, uint64_t index) const
{
    return stampBox3D(page, index, margin_);
}

EngineStampBox3D stampBox3D(EngineStampPage3D* page, uint64_t index, float margin)
{
    const EngineStampBox box = stampWorldBox(page->items()[index].transform, margin);
    EngineStampBox3D out;
    for (int a = 0; a < 3; ++a) {
        out.minimum[a] = box.min[a];
        out.maximum[a] = box.max[a];
    }
    out.page = page;
    out.index = index;
    return out;
}

bool EngineMeshStampList3D::acceptsQuery(const EngineStampBox3D& box) const
{
    // With a mesh volume of 100, a box of 20 passes and one of 25 does not.
    return box.volume() <= 0.2f * volume_;
}

void EngineMeshStampList3D::add(EngineRoiStampAddContext& context, const EngineStampBox3D& box)
{
    queueStamp(context, box, false);
}

EngineMeshStampNode EngineMeshStampList3D::addNode(EngineRoiStampAddContext& context, const EngineStampBox3D& box)
{
    const float scale = queueStamp(context, box, true);
    // A stamp over no triangle has no scale of its own.
    return { queue_->last(), scale > 0.f ? scale : defaultScale() };
}

float EngineMeshStampList3D::defaultScale() const
{
    return const_cast<EngineMeshCache&>(*cache_).stampGeometry().texelScale().maxScale;
}

float EngineMeshStampList3D::queueStamp(EngineRoiStampAddContext& context, const EngineStampBox3D& box, bool scale)
{
    EngineStampsTrianglePass pass;
    pass.wantsTexelScale = scale;
    pass.mask = context.roiMask;
    // The consumer's flush draws and forgets what is queued: the binder's own data may be overwritten after it.
    pass.flush = [&context] {
        // The binder slot is looked up when the flush runs, not when the lambda is made, since the
        // slot may only be filled further down.
        context.flush();
        if (context.binder && *context.binder)
            (*context.binder)->restart();
    };
    // The set id travels through the pass and is written back after queueing, so the next stamp
    // starts from the set this one left.
    pass.markedList = context.markedSetId ? uint64_t(*context.markedSetId) : 0;
    EngineMeshCache& cache = const_cast<EngineMeshCache&>(*cache_);
    if (context.binder) {
        // The first stamp fills the consumer's slot and later ones reuse it. Without a slot the
        // queue keeps its previous binding.
        if (!*context.binder)
            context.binder->emplace(cache.stampGeometry().elementStream());
        queue_->setBinding(**context.binder);
    }
    EngineStampBox b;
    b.min = Eigen::Vector3f(box.minimum[0], box.minimum[1], box.minimum[2]);
    b.max = Eigen::Vector3f(box.maximum[0], box.maximum[1], box.maximum[2]);
    queue_->queueMeshStamp(pass, b, box.page, uint32_t(box.index));
    if (context.markedSetId)
        *context.markedSetId = int64_t(pass.markedList);
    return pass.texelScale;
}

// Gives -1 both for an empty queue and for a first entry that has no page.
int64_t EngineMeshStampList3D::firstPageSerial() const
{
    const EngineStampsTriangleEntry* first = queue_->first();
    return first && first->page ? int64_t(first->page->age) : -1;
}

} // namespace Qvx::PaintEngine
