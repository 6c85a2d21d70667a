// The mesh-space consumer over a real mesh: its stamp list is the mesh's triangle queue (box queries on the
// collision model of a grid, triangles streamed into the mesh's element ring, their UV blocks marked), made
// here over a bare grid instead of a texture set's mesh cache (EngineMeshStampList3D does that); the drawer is
// still the recording fake.
#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/src/mirrors/EngineMeshStampGeometry.h"
#include "paintengine/src/strokes/EngineMeshStampList3D.h"
#include "paintengine/src/strokes/EngineStampPageHead.h"
#include "paintengine/src/strokes/EngineStampPagePool.h"
#include "paintengine/src/strokes/EngineStampTriangles.h"
#include "paintengine/src/strokes/EngineStampsTriangleQueue.h"
#include "paintengine/tests/support/MeshGridFixture.h"
#include "paintengine/tests/support/StampsConsumerFakes.h"
#include "paintengine/tests/support/TilePassFixture.h"
#include "renderer/src/CollisionMesh.h"
#include "renderer/src/MeshQueries.h"
#include "resources/src/MeshBuffers.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Test::FakeStampsHost;

// The stamp list over the grid's triangle queue: boxes from the stamp matrices, the small-stamp test against a
// given reference volume, stamps queued with the triangles under their boxes. It owns the queue's binding of
// the element ring, so it outlives the consumer that made it.
class GridStampList : public EngineMeshStampList
{
public:
    // `current` names the mesh geometry the stamps context draws on now (the list belongs to that mesh while
    // it is `geometry`); `meshVolume` is the reference volume of the small-stamp test and `margin` the world
    // widening of each stamp's box.
    GridStampList(MeshBoxQuery* tree, EngineMeshStampGeometry& geometry, float meshVolume, float margin,
        std::function<const EngineMeshStampGeometry*()> current);
    ~GridStampList() override;

    bool belongsToMesh() const override;
    EngineStampBox3D stampBox(EngineStampPage3D* page, uint64_t index) const override;
    bool acceptsQuery(const EngineStampBox3D& box) const override;
    void add(EngineRoiStampAddContext& context, const EngineStampBox3D& box) override;
    uint64_t nodeCount() const override { return queue_.size(); }
    int64_t firstPageSerial() const override;
    void clear() override { queue_.clear(); }

    EngineStampsTriangleQueue& queue() { return queue_; }
    EngineStampsElementStream& binding() { return binding_; }
    EngineMeshStampGeometry& geometry() const { return *geometry_; }

private:
    EngineMeshStampGeometry* geometry_;
    EngineStampsElementStream binding_;
    EngineStampsTriangleQueue queue_;
    float meshVolume_;
    float margin_;
    std::function<const EngineMeshStampGeometry*()> current_;
};

GridStampList::GridStampList(MeshBoxQuery* tree, EngineMeshStampGeometry& geometry, float meshVolume, float margin,
    std::function<const EngineMeshStampGeometry*()> current)
    : geometry_(&geometry)
    , binding_(geometry.elementStream())
    , queue_(tree, geometry, binding_)
    , meshVolume_(meshVolume)
    , margin_(margin)
    , current_(std::move(current))
{
}

GridStampList::~GridStampList()
{
    queue_.clear();
}

bool GridStampList::belongsToMesh() const
{
    return !current_ || current_() == geometry_;
}

EngineStampBox3D GridStampList::stampBox(EngineStampPage3D* page, uint64_t index) const
{
    return stampBox3D(page, index, margin_);
}

bool GridStampList::acceptsQuery(const EngineStampBox3D& box) const
{
    return box.volume() <= 0.2f * meshVolume_;
}

void GridStampList::add(EngineRoiStampAddContext& context, const EngineStampBox3D& box)
{
    EngineStampsTrianglePass pass;
    pass.mask = context.roiMask;
    pass.flush = context.flush;
    pass.markedList = uint64_t(*context.markedSetId);
    const EngineStampBox query { Eigen::Vector3f(box.minimum[0], box.minimum[1], box.minimum[2]),
        Eigen::Vector3f(box.maximum[0], box.maximum[1], box.maximum[2]) };
    queue_.queueMeshStamp(pass, query, box.page, uint32_t(box.index));
    *context.markedSetId = int64_t(pass.markedList);
}

int64_t GridStampList::firstPageSerial() const
{
    const EngineStampsTriangleEntry* first = queue_.first();
    return first && first->page ? int64_t(first->page->age) : -1;
}

// An 8 x 8 grid over the world square [0, 2]^2 (cells 0.25 wide, UV = position / 2), its collision model and
// stamp geometry, and a drawing whose lists are triangle queues over it.
class GridMeshDrawing : public EngineStampDrawing
{
public:
    GridMeshDrawing()
        : spec(Test::gridSpec(8, 2.f))
        , sceneMesh(makeMesh(spec))
        , materials { materialOf({ sceneMesh.get() }, 1) }
        , collision(materials)
        , tree(*collision.materials()[0])
    {
        meshes.addMesh(sceneMesh.get());
        buffers = EngineMeshBuffers::fromMeshes(meshes);
        geometry = std::make_unique<EngineMeshStampGeometry>(*buffers);
        current = geometry.get();
    }
    std::unique_ptr<EngineStampDrawerUV> createDrawerUV(EngineStampsRenderContext&) override { return nullptr; }
    std::unique_ptr<EngineStampDrawer3D> createDrawer3D(EngineStampsRenderContext& context) override
    {
        return std::make_unique<Test::FakeStampDrawer3D>(&log, context);
    }
    std::unique_ptr<EngineMeshStampList> createStampList3D(EngineStampsRenderContext&) override
    {
        // Reference volume: the world square with the same depth.
        return std::make_unique<GridStampList>(
            &tree, *geometry, 8.f, 0.f, [this] { return static_cast<const EngineMeshStampGeometry*>(current); });
    }

    MeshSpec spec;
    std::unique_ptr<aiMesh> sceneMesh;
    QList<MaterialInfo> materials;
    CollisionMesh collision;
    MeshBoxQuery tree;
    MeshBuffers meshes;
    std::unique_ptr<EngineMeshBuffers> buffers;
    std::unique_ptr<EngineMeshStampGeometry> geometry;
    const void* current = nullptr;
    std::vector<std::string> log;
};

class EngineStampsConsumerMeshTest : public Test::TilePassTest
{
protected:
    void SetUp() override
    {
        TilePassTest::SetUp();
        if (HasFatalFailure())
            return;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        drawing = std::make_unique<GridMeshDrawing>();
        pagePool = std::make_unique<EngineStampPagePool>(nullptr, sizeof(EngineStampItem3D), uint64_t(64) << 20);
        page = EngineStampPage3D::from(pagePool->acquire());
    }
    void TearDown() override
    {
        pagePool->release(page);
        pagePool.reset();
        drawing.reset();
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao);
        TilePassTest::TearDown();
    }
    std::unique_ptr<FakeStampsHost> makeHost()
    {
        auto host
            = std::make_unique<FakeStampsHost>(context.get(), pool.get(), EngineTileGrid { 1, 1, 512, 512 }, GL_R16);
        host->otherDrawing = drawing.get();
        return host;
    }
    // Stamp i: a footprint of world side s with its lower corner at (x, y), matrix from world to stamp space.
    void setStamp(uint64_t i, float x, float y, float s)
    {
        EngineStampItem3D& item = page->items()[i];
        item = {};
        item.seed = uint32_t(i);
        item.transform[0] = item.transform[5] = item.transform[10] = 1.f / s;
        item.transform[15] = 1.f;
        item.transform[12] = -x / s;
        item.transform[13] = -y / s;
        page->stampCount = std::max(page->stampCount, i + 1);
    }
    void render(FakeStampsHost& host, EngineStampsFlattenCache& holder, uint64_t from, uint64_t to)
    {
        PaintEngine::Test::renderMeshStamps(context.get(), host, holder, page, 0, from, to);
    }
    uint64_t streamed() { return drawing->geometry->elementStream().end(); }

    GLuint vao = 0;
    std::unique_ptr<GridMeshDrawing> drawing;
    std::unique_ptr<EngineStampPagePool> pagePool;
    EngineStampPage3D* page = nullptr;
};

// Two stamps over the same cell share one streamed triangle list and mark the cell's blocks; the box of the
// stamps is reported. The second channel's consumer redraws the cached list without querying or streaming;
// another mesh discards the cache.
TEST_F(EngineStampsConsumerMeshTest, StampsMarkTheirTrianglesBlocksAndTheListIsReplayed)
{
    auto host = makeHost();
    setStamp(0, 1.30f, 1.55f, 0.1f); // inside cell (5, 6): UV [0.625, 0.75] x [0.75, 0.875]
    setStamp(1, 1.32f, 1.56f, 0.1f);
    EngineStampsFlattenCache holder;
    const uint64_t before = streamed();
    render(*host, holder, 0, 2);
    const uint64_t once = streamed() - before;
    EXPECT_GT(once, 0u);
    EXPECT_LE(once, 12u * 8);
    EXPECT_EQ(drawing->log, (std::vector<std::string> { "list 2" }));
    // 32 x 32 blocks of 16 pixels: the cell's UV box covers blocks 20..23 x 24..27.
    EXPECT_TRUE(host->roi.test(20, 24));
    EXPECT_TRUE(host->roi.test(23, 27));
    EXPECT_FALSE(host->roi.test(19, 24));
    EXPECT_FALSE(host->roi.test(20, 23));
    ASSERT_EQ(host->dirtyBounds.size(), 1u);
    EXPECT_NEAR(host->dirtyBounds[0][0], 1.30f, 1e-5f);
    EXPECT_NEAR(host->dirtyBounds[0][3], 1.42f, 1e-5f);
    EXPECT_NEAR(host->dirtyBounds[0][4], 1.66f, 1e-5f);

    auto second = makeHost();
    drawing->log.clear();
    render(*second, holder, 0, 2);
    EXPECT_EQ(streamed() - before, once) << "no triangles streamed again";
    EXPECT_EQ(drawing->log, (std::vector<std::string> { "list 2" }));
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(second->roi.test(x, y), host->roi.test(x, y)) << x << "," << y;

    drawing->current = nullptr; // the stamps context draws on another mesh now
    render(*second, holder, 0, 2);
    EXPECT_EQ(streamed() - before, 2 * once);
}

// A stamp larger than a fifth of the reference volume marks every block and drops the frame's box.
TEST_F(EngineStampsConsumerMeshTest, ALargeStampCoversEverything)
{
    auto host = makeHost();
    setStamp(0, 0.2f, 0.2f, 0.1f);
    setStamp(1, -0.2f, -0.2f, 2.5f);
    EngineStampsFlattenCache holder;
    render(*host, holder, 0, 2);
    EXPECT_EQ(drawing->log, (std::vector<std::string> { "list 1", "stamp 1" }));
    EXPECT_EQ(host->boundsDropped, 1);
    EXPECT_TRUE(host->dirtyBounds.empty());
    EXPECT_TRUE(host->roi.test(31, 31));
}

} // namespace
} // namespace Qvx::PaintEngine
