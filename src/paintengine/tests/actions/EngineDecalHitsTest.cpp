// Decal hits picking triangles of a small mesh through a real texture-set context and its collision queries:
// clicks and rectangles in both views, with and without symmetry duplicates, against a brute-force numpy
// pick over every triangle (tests/data/decal_hits.py), and the full change a hit pushes to its action.
#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/actions/EngineDecalHitPunctual.h"
#include "paintengine/src/actions/EngineDecalHitRect.h"
#include "paintengine/src/core/EngineDeferredDeletionQueue.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/tiles/EngineDecalRenderer.h"
#include "paintengine/tests/support/MirrorFixture.h"
#include "paintengine/tests/support/SceneFixture.h"

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace Qvx::PaintEngine::Test {
namespace {

// Records every consume call.
class RecordingConsumer : public EngineDecalConsumerBase
{
public:
    // A null context is allowed here; the pick test uses one to check that such a consumer
    // receives nothing.
    explicit RecordingConsumer(EngineTextureSetContext* context)
        : EngineDecalConsumerBase(context)
    {
    }
    void consume(const uint32_t* triangles, uint32_t count) override
    {
        // The range is copied, so the lists can still be compared after the hit has finished
        // emitting.
        calls.emplace_back(triangles, triangles + count);
    }
    // The calls as the oracle writes them: each call's triangles ascending, the calls in order of their lists.
    std::string text() const
    {
        // Sorting works on a copy, so calls keeps the order and grouping in which the hit emitted.
        // Calls {2} and {1, 0} become "0 1;2": spaces join triangles of one call, semicolons
        // separate calls. Repeated calls are kept, so a triangle delivered twice shows twice.
        std::vector<std::vector<uint32_t>> sorted = calls;
        for (std::vector<uint32_t>& c : sorted)
            std::sort(c.begin(), c.end());
        std::sort(sorted.begin(), sorted.end());
        std::string out;
        for (const std::vector<uint32_t>& c : sorted) {
            if (!out.empty())
                out += ';';
            for (std::size_t i = 0; i < c.size(); ++i)
                out += (i ? " " : "") + std::to_string(c[i]);
        }
        // A dash stands for no triangles, so a miss is still a visible, non-empty line in the
        // oracle's output.
        return out.empty() ? "-" : out;
    }
    std::vector<std::vector<uint32_t>> calls;
};

// An action's place: keeps the last change a hit pushed.
class RecordingOwner : public EngineObjectBase
{
public:
    explicit RecordingOwner(PaintData::DataObjectBase* snapshot)
        : EngineObjectBase(nullptr, snapshot)
    {
    }
    void onUnhandledChange(const EngineChangeSet*) override { }
    // Changes are appended, never replaced, so a test can also check how many arrived.
    void pushChange(const MemberChange& change) override { changes.push_back(change); }
    std::vector<MemberChange> changes;
};

// Four triangles: 0 facing the camera at z 0; 1 hidden right behind it at z -1, wound away from the camera,
// its UV triangle overlapping that of 0; 2 the mirror image of 0 across x = 0; 3 off to the side at (2, 2).
MeshSpec decalMesh()
{
    MeshSpec m;
    // Every triangle has its own three vertices, so normals and UVs can differ per face even where
    // positions coincide in x and y. Triangle 1 lists its last two corners in the opposite order
    // to triangle 0, which turns its winding round.
    m.positions = { { 0.2f, 0.2f, 0.f }, { 0.6f, 0.2f, 0.f }, { 0.2f, 0.6f, 0.f }, { 0.2f, 0.2f, -1.f },
        { 0.2f, 0.6f, -1.f }, { 0.6f, 0.2f, -1.f }, { -0.2f, 0.2f, 0.f }, { -0.2f, 0.6f, 0.f }, { -0.6f, 0.2f, 0.f },
        { 2.f, 2.f, 0.f }, { 2.4f, 2.f, 0.f }, { 2.f, 2.4f, 0.f } };
    m.normals = { { 0.f, 0.f, 1.f }, { 0.f, 0.f, 1.f }, { 0.f, 0.f, 1.f }, { 0.f, 0.f, -1.f }, { 0.f, 0.f, -1.f },
        { 0.f, 0.f, -1.f }, { 0.f, 0.f, 1.f }, { 0.f, 0.f, 1.f }, { 0.f, 0.f, 1.f }, { 0.f, 0.f, 1.f },
        { 0.f, 0.f, 1.f }, { 0.f, 0.f, 1.f } };
    // The UVs of triangle 1 are those of triangle 0 shifted by 0.02 in both directions. The point
    // (0.18, 0.18) therefore lies in both: its offsets from the right-angle corner add up to 0.16
    // and 0.12, each below the leg length of 0.2.
    m.uvs = { { 0.1f, 0.1f }, { 0.3f, 0.1f }, { 0.1f, 0.3f }, { 0.12f, 0.12f }, { 0.32f, 0.12f }, { 0.12f, 0.32f },
        { 0.6f, 0.6f }, { 0.8f, 0.6f }, { 0.6f, 0.8f }, { 0.6f, 0.1f }, { 0.8f, 0.1f }, { 0.6f, 0.3f } };
    m.faces = { { 0, 1, 2 }, { 3, 4, 5 }, { 6, 7, 8 }, { 9, 10, 11 } };
    return m;
}

// Inverse of projection x view for a camera at (0, 0, 5) looking down -z (focal length 1.5): a point (x, y, 0)
// lands at window 0.5 + 0.15 x.
Eigen::Matrix4f viewInverse()
{
    // The stroke serves only as a holder for the two matrices that viewDownZ fills in.
    PaintData::DataStroke stroke;
    viewDownZ(stroke, { 0.f, 0.f, 5.f });
    return (stroke.projectionMatrix * stroke.viewMatrix).inverse();
}

// Negating x carries the point (0.333, 0.333, 0) of triangle 0 to (-0.333, 0.333, 0), which lies
// in triangle 2.
Eigen::Matrix4f mirrorX()
{
    Eigen::Matrix4f d = Eigen::Matrix4f::Identity();
    d(0, 0) = -1.f;
    return d;
}

// The offset sits in the last column, as column vectors need. With 2.05 in both directions, a
// click at window 0.515 meets z = 0 at (0.1, 0.1), outside triangle 0, and its duplicate lands at
// (2.15, 2.15), inside triangle 3.
Eigen::Matrix4f translation(float x, float y)
{
    Eigen::Matrix4f d = Eigen::Matrix4f::Identity();
    d(0, 3) = x;
    d(1, 3) = y;
    return d;
}

struct Case
{
    const char* name;
    bool rect;
    PaintData::DataViewType view;
    // Copies in addition to the original pick, so 0 means the original alone. The largest uint32_t
    // makes count + 1 wrap to 0, and then not even the original is expected.
    uint32_t duplicateCount;
    Eigen::Matrix4f duplicate;
    std::vector<float> positions; // a click's point, or a rectangle's two corners
    const char* want; // what a careful reading of the mesh gives; the oracle must agree
};

// Window coordinates convert back by x = (w - 0.5) / 0.15 at z = 0: a click at 0.55 meets x =
// 0.333, inside triangle 0. In the window triangle 0 spans 0.53 to 0.59 and the farther triangle 1
// spans 0.525 to 0.575, so a rectangle from 0.51 to 0.62 encloses both.
std::vector<Case> cases()
{
    const auto V2 = PaintData::DataViewType_2D, V3 = PaintData::DataViewType_3D;
    const Eigen::Matrix4f none = Eigen::Matrix4f::Constant(std::nanf("")); // never read without duplicates
    return {
        { "click 3D: nearest face only", false, V3, 0, none, { 0.55f, 0.55f }, "0" },
        { "click 3D mirrored", false, V3, 1, mirrorX(), { 0.55f, 0.55f }, "0;2" },
        { "click 3D missing, its duplicate hits", false, V3, 1, translation(2.05f, 2.05f), { 0.515f, 0.515f }, "3" },
        { "click 3D with count wrapping to 0", false, V3, 0xFFFFFFFFu, mirrorX(), { 0.55f, 0.55f }, "-" },
        { "click UV on overlapping shells", false, V2, 0, none, { 0.18f, 0.18f }, "0;1" },
        { "click UV mirrored onto the mesh", false, V2, 1, mirrorX(), { 0.18f, 0.18f }, "0;1;2;2" },
        { "click UV on nothing", false, V2, 1, mirrorX(), { 0.45f, 0.45f }, "-" },
        { "rect UV", true, V2, 0, none, { 0.05f, 0.05f, 0.5f, 0.5f }, "0 1" },
        { "rect UV corners swapped", true, V2, 0, none, { 0.5f, 0.05f, 0.05f, 0.5f }, "0 1" },
        { "rect UV mirrored", true, V2, 1, mirrorX(), { 0.05f, 0.05f, 0.5f, 0.5f }, "0 1;2;2" },
        { "rect UV zero width", true, V2, 0, none, { 0.2f, 0.05f, 0.2f, 0.5f }, "-" },
        { "rect 3D takes hidden and back faces", true, V3, 0, none, { 0.51f, 0.51f, 0.62f, 0.62f }, "0 1" },
        { "rect 3D corners swapped", true, V3, 0, none, { 0.62f, 0.62f, 0.51f, 0.51f }, "0 1" },
        { "rect 3D mirrored", true, V3, 1, mirrorX(), { 0.51f, 0.51f, 0.62f, 0.62f }, "0 1;2" },
        { "rect 3D zero height", true, V3, 0, none, { 0.51f, 0.55f, 0.62f, 0.55f }, "-" },
        { "rect 3D around nothing", true, V3, 0, none, { 0.1f, 0.1f, 0.2f, 0.2f }, "-" },
    };
}

// One line per case from the brute-force pick.
std::vector<std::string> oracle(const MeshSpec& mesh, const std::vector<Case>& table)
{
    // mkstemp writes the unique suffix into this array, so it must be writable and not a pointer
    // to a literal.
    char name[] = "/tmp/decal_hits_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    // Only the unique name is needed; the empty file stays until the end to reserve it, while
    // input and output use names derived from it.
    close(fd);
    const std::string in = std::string(name) + ".txt", out = std::string(name) + ".out";
    {
        // The enclosing block destroys the stream, and so flushes and closes the file, before the
        // script is started.
        std::ofstream f(in);
        // Nine significant digits are enough for a 32-bit float to survive the trip through text
        // unchanged.
        f.precision(9);
        f << "mesh " << mesh.positions.size() << ' ' << mesh.faces.size() << '\n';
        for (std::size_t v = 0; v < mesh.positions.size(); ++v)
            f << mesh.positions[v].transpose() << ' ' << mesh.normals[v].transpose() << ' ' << mesh.uvs[v].transpose()
              << '\n';
        for (const auto& t : mesh.faces)
            f << t[0] << ' ' << t[1] << ' ' << t[2] << '\n';
        const Eigen::Matrix4f m = viewInverse();
        for (const Case& c : table) {
            // The script receives the total number of passes, original included. The unsigned sum
            // wraps, so 0xFFFFFFFF is written as 0.
            f << (c.rect ? "rect " : "punctual ") << int(c.view) << ' ' << uint32_t(c.duplicateCount + 1u);
            for (const Eigen::Matrix4f* x : { &m, &c.duplicate })
                for (int r = 0; r < 4; ++r)
                    for (int k = 0; k < 4; ++k)
                        f << ' ' << (*x)(r, k);
            for (float p : c.positions)
                f << ' ' << p;
            f << '\n';
        }
    }
    const std::string command = "/usr/bin/python3 '" LIMNEX_TEST_DATA_DIR "/decal_hits.py' '" + in + "' '" + out + "'";
    // A failed run is reported but does not stop here, because a fatal assertion cannot be used in
    // a function that returns a value. Without output no lines are read, and the caller's size
    // check ends the test.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> lines;
    std::ifstream r(out);
    for (std::string line; std::getline(r, line);)
        lines.push_back(line);
    std::remove(name);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return lines;
}

class DecalHitsTest : public ::testing::Test, protected TextureSetMirrors
{
protected:
    DecalHitsTest()
        : scene(7, "Decal", decalMesh())
    {
        bindBackEnd();
        source = std::make_unique<DataDocument>();
        source->uid = 1;
        source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 0, 7));
        // The document must be set before the frame is made, since the frame takes the pointer to
        // engine.root.
        engine.setDocument(*source);
        frame = std::make_unique<EngineFrameContext>(scene.request(), backEnd, engine.root.get(), 1);
    }
    ~DecalHitsTest() override
    {
        // The frame was built on engine.root, so it has to go first. Members are destroyed only
        // after this body, so leaving the frame to them would let it outlive the root.
        frame.reset();
        engine.root.reset();
    }
    EngineTextureSetContext& context() { return frame->textureSetContext(*engine.root->materialMirrors()[0]); }

    // Declared before frame, which is built from its request, and therefore destroyed after it.
    SceneFixture scene;
    std::unique_ptr<EngineFrameContext> frame;
};

TEST_F(DecalHitsTest, ClicksAndRectanglesPickWhatABruteForcePickOverEveryTriangleGives)
{
    const std::vector<Case> table = cases();
    const std::vector<std::string> expected = oracle(decalMesh(), table);
    // Fatal, because the loop indexes expected by the position in the table.
    ASSERT_EQ(expected.size(), table.size());
    const Eigen::Matrix4f m = viewInverse();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Case& c = table[i];
        SCOPED_TRACE(c.name);
        // Checks the oracle against the hand-written answer first, so a failure shows whether the
        // script or the engine departs from it.
        EXPECT_EQ(expected[i], c.want) << "the oracle disagrees with the case";
        // Declared before hit, which is given a raw pointer to this data, so that the hit is
        // destroyed first.
        std::unique_ptr<PaintData::DataDecalHitBase> data;
        std::unique_ptr<EngineDecalHitBase> hit;
        if (c.rect) {
            auto r = std::make_unique<PaintData::DataDecalHitRect>();
            // Corners are passed on in the order given, so the swapped cases really reach the hit
            // unsorted.
            r->position0 = { c.positions[0], c.positions[1] };
            r->position1 = { c.positions[2], c.positions[3] };
            data = std::move(r);
        } else {
            auto p = std::make_unique<PaintData::DataDecalHitPunctual>();
            p->position = { c.positions[0], c.positions[1] };
            data = std::move(p);
        }
        data->viewType = c.view;
        data->projViewInvMatrix = m;
        data->duplicateCount = c.duplicateCount;
        data->duplicateMatrix = c.duplicate;
        if (c.rect)
            hit = std::make_unique<EngineDecalHitRect>(nullptr, data.get());
        else
            hit = std::make_unique<EngineDecalHitPunctual>(nullptr, data.get());
        RecordingConsumer consumer(&context());
        hit->emitHit(consumer);
        EXPECT_EQ(consumer.text(), expected[i]);
        // A consumer without a render context gets nothing.
        RecordingConsumer detached(nullptr);
        hit->emitHit(detached);
        EXPECT_TRUE(detached.calls.empty());
    }
    // A UV click hands each triangle under it to its own call.
    PaintData::DataDecalHitPunctual click;
    click.viewType = PaintData::DataViewType_2D;
    click.position = { 0.18f, 0.18f };
    RecordingConsumer consumer(&context());
    EngineDecalHitPunctual(nullptr, &click).emitHit(consumer);
    // Two calls of one triangle each, unlike the UV rectangle, which is expected to deliver both
    // triangles in a single call.
    ASSERT_EQ(consumer.calls.size(), 2u);
    EXPECT_EQ(consumer.calls[0].size(), 1u);
    EXPECT_EQ(consumer.calls[1].size(), 1u);
}

TEST(DecalHits, AnyChangeOfAHitIsAFullChangeOfItsAction)
{
    PaintData::DataActionDecal action;
    PaintData::DataDecalHitRect data;
    RecordingOwner owner(&action);
    EngineDecalHitRect hit(&owner, &data);
    // The change passed in is null, so the result cannot depend on what changed.
    hit.unhandledChange(nullptr);
    ASSERT_EQ(owner.changes.size(), 1u);
    EXPECT_EQ(owner.changes[0].keepMask, 0);
    // Minus one has every bit set: all members count as dirty, and the zero mask above keeps
    // nothing.
    EXPECT_EQ(owner.changes[0].dirtyBits, -1);
    EXPECT_EQ(hit.memberTable(), nullptr);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
