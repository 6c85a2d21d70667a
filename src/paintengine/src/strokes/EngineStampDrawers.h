#pragma once

// What the stamp consumers need of the code that draws stamps: the drawers of UV-space and mesh-space stamps,
// the list of mesh-space stamps with the mesh triangles under them, and the factory that makes the three for
// the stamps render context of one render. The stamp-drawing and mesh-cache code implements them.
//
// Engine thread only, with the engine's context current.

#include "oglutils/src/OglStreamBuffer.h"
#include "paintengine/src/strokes/EngineStampItem3D.h"
#include "paintengine/src/strokes/EngineStampItemUV.h"
#include "paintengine/src/strokes/EngineStampPage.h"

#include <boost/optional.hpp>
#include <cstdint>
#include <functional>
#include <memory>

namespace Qvx::PaintEngine {

class EngineRoiBlockMask;
struct EngineStampsRenderContext;
struct EngineStampsTriangleEntry;

using EngineStampPageUV = EngineStampPage<EngineStampItemUV>;
using EngineStampPage3D = EngineStampPage<EngineStampItem3D>;
using EngineStreamBinderSlot = boost::optional<OglUtils::OglDeferredBufferBinder>;

// A run of UV stamps copied into the stream buffer: its page, the index of its first stamp there, and the
// stream positions [begin, end) of its items (positions count bytes since the stream was made and never wrap).
struct EngineStampRunUV
{
    EngineStampPageUV* page = nullptr;
    uint64_t first = 0;
    uint64_t begin = 0;
    uint64_t end = 0;

    uint64_t count() const { return (end - begin) / sizeof(EngineStampItemUV); }
};

static_assert(sizeof(EngineStampRunUV) == 32, "a stamp run is 32 bytes");

class EngineStampDrawerUV
{
public:
    virtual ~EngineStampDrawerUV() = default;
    // Draws the run's stamps from its stream range into the open output target of the stamps context.
    virtual void drawRun(EngineStreamBinderSlot& binder, const EngineStampRunUV& run) = 0;
};

// The mesh-space box of one stamp, with the page and index of the stamp.
struct EngineStampBox3D
{
    float minimum[3] = { 0.f, 0.f, 0.f };
    float maximum[3] = { 0.f, 0.f, 0.f };
    EngineStampPage3D* page = nullptr;
    uint64_t index = 0;

    float volume() const { return (maximum[0] - minimum[0]) * (maximum[1] - minimum[1]) * (maximum[2] - minimum[2]); }
};

// What the list needs of the consumer while it adds a stamp.
struct EngineRoiStampAddContext
{
    EngineStreamBinderSlot* binder = nullptr;
    EngineRoiBlockMask* roiMask = nullptr;
    int64_t* markedSetId = nullptr;
    // Draws what is pending: called before the list's stream space would not hold a batch's indices.
    std::function<void()> flush;
};

// What the mesh-space consumer needs of the stamp list of its cache (one node per stamp with its batch of mesh
// triangles): the mesh's triangle queue (EngineStampsTriangleQueue) over the mesh cache, once the mesh-stamp
// drawer brings the two together, implements it.
// A node of the mesh stamp list (one stamp with its batch of triangles) and the texel scale of that batch: the
// largest UV length per mesh length of its triangles.
struct EngineMeshStampNode
{
    const EngineStampsTriangleEntry* node = nullptr;
    float scale = 0.f;
};

class EngineMeshStampList
{
public:
    virtual ~EngineMeshStampList() = default;
    // True while the list was made for the mesh the stamps context draws on now.
    virtual bool belongsToMesh() const = 0;
    virtual EngineStampBox3D stampBox(EngineStampPage3D* page, uint64_t index) const = 0;
    // True when the box is small enough against the mesh for a triangle query.
    virtual bool acceptsQuery(const EngineStampBox3D& box) const = 0;
    // Queries the triangles under the box, appends a node and marks the blocks of a new triangle set.
    virtual void add(EngineRoiStampAddContext& context, const EngineStampBox3D& box) = 0;
    // The same, returning the new node and its scale (copy consumers size their copies by it). A list that
    // keeps no nodes returns none with the default scale.
    virtual EngineMeshStampNode addNode(EngineRoiStampAddContext& context, const EngineStampBox3D& box)
    {
        add(context, box);
        return { nullptr, defaultScale() };
    }
    // The scale of a stamp drawn over the whole mesh: the largest of the mesh.
    virtual float defaultScale() const { return 0.f; }
    // The nodes in order (each links to the next); null without nodes or for a list that keeps none.
    virtual const EngineStampsTriangleEntry* firstNode() const { return nullptr; }
    virtual uint64_t nodeCount() const = 0;
    // The serial (page age) of the page of the first node; -1 without nodes.
    virtual int64_t firstPageSerial() const = 0;
    virtual void clear() = 0;
};

class EngineStampDrawer3D
{
public:
    virtual ~EngineStampDrawer3D() = default;
    virtual void drawList(EngineStreamBinderSlot& binder, EngineMeshStampList& list) = 0;
    // One stamp at once, over the whole mesh.
    virtual void drawStamp(EngineStreamBinderSlot& binder, const EngineStampItem3D& item) = 0;
    // One node of the list alone, over its own triangles.
    virtual void drawNode(EngineStreamBinderSlot&, EngineMeshStampList&, const EngineStampsTriangleEntry&) { }
};

// Makes the drawing objects for the stamps render context of one render.
class EngineStampDrawing
{
public:
    virtual ~EngineStampDrawing() = default;
    virtual std::unique_ptr<EngineStampDrawerUV> createDrawerUV(EngineStampsRenderContext& context) = 0;
    virtual std::unique_ptr<EngineStampDrawer3D> createDrawer3D(EngineStampsRenderContext& context) = 0;
    virtual std::unique_ptr<EngineMeshStampList> createStampList3D(EngineStampsRenderContext& context) = 0;
};

} // namespace Qvx::PaintEngine
