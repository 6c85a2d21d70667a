/*
 * Turns stamps into entries of a mesh's triangle queue. A stamp's world box comes from stampBox,
 * is tested by acceptsQuery and is then handed to add, which queues the stamp with that box as its
 * triangle query. The box carries its page and index along, so add needs nothing else to find the
 * stamp.
 */
#include "paintengine/src/EngineMeshStampQueueList.h"

#include "paintengine/src/EngineMeshStampGeometry.h"
#include "paintengine/src/EngineStampPageHead.h"

namespace Qvx::PaintEngine {

// binding_ is declared before queue_, so it exists when the queue is built on it and outlives the
// queue on destruction. Keep that order.
EngineMeshStampQueueList::EngineMeshStampQueueList(MeshBoxQuery* tree, EngineMeshStampGeometry& geometry,
    float meshVolume, float margin, std::function<const EngineMeshStampGeometry*()> current)
    : geometry_(&geometry)
    , binding_(geometry.elementStream())
    , queue_(tree, geometry, binding_)
    , meshVolume_(meshVolume)
    , margin_(margin)
    , current_(std::move(current))
{
}

EngineMeshStampQueueList::~EngineMeshStampQueueList()
{
    queue_.clear();
}

// Without a `current` function the list counts as belonging to its mesh.
bool EngineMeshStampQueueList::belongsToMesh() const
{
    return !current_ || current_() == geometry_;
}

EngineStampBox3D EngineMeshStampQueueList::stampBox(EngineStampPage3D* page, uint64_t index) const
{
    const EngineStampBox box = stampWorldBox(page->items()[index].transform, margin_);
    EngineStampBox3D out;
    for (int a = 0; a < 3; ++a) {
        out.minimum[a] = box.min[a];
        out.maximum[a] = box.max[a];
    }
    out.page = page;
    out.index = index;
    return out;
}

bool EngineMeshStampQueueList::acceptsQuery(const EngineStampBox3D& box) const
{
    // A reference volume of 10 accepts a box of 1.5 and refuses one of 2.5, as the limit is a
    // fifth of the mesh's volume.
    return box.volume() <= 0.2f * meshVolume_;
}

void EngineMeshStampQueueList::add(EngineRoiStampAddContext& context, const EngineStampBox3D& box)
{
    EngineStampsTrianglePass pass;
    pass.mask = context.roiMask;
    pass.flush = context.flush;
    // The marked list's id goes into the pass and is written back after queueing, so a change made
    // there reaches the next stamp added with this context.
    pass.markedList = uint64_t(*context.markedSetId);
    const EngineStampBox query { Eigen::Vector3f(box.minimum[0], box.minimum[1], box.minimum[2]),
        Eigen::Vector3f(box.maximum[0], box.maximum[1], box.maximum[2]) };
    queue_.queueMeshStamp(pass, query, box.page, uint32_t(box.index));
    *context.markedSetId = int64_t(pass.markedList);
}

int64_t EngineMeshStampQueueList::firstPageSerial() const
{
    // Answers -1 when the queue is empty or its first entry has no page.
    const EngineStampsTriangleEntry* first = queue_.first();
    return first && first->page ? int64_t(first->page->age) : -1;
}

} // namespace Qvx::PaintEngine
