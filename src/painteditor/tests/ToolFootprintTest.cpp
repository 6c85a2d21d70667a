// The brush footprint's placement: one table of alignments, size spaces, views and projections, on and off the
// mesh, checked against numpy (tests/data/tool_footprint.py); then the edge cases the table does not reach.
#include "painteditor/src/ToolFootprint.h"

#include "paintdata/src/DataBrushes.h"
#include "renderer/src/Camera.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/MeshHit.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/WorldMatrix.h"

#include <Eigen/Geometry>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx {
namespace {

// Floats widen to double without loss, so the script gets the exact values the code under test
// uses. Eigen stores matrices by columns, so a 4x4 goes out as its first column, then its second,
// and so on. `values` must hold at least `count` floats.
QJsonArray toArray(const float* values, int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(double(values[i]));
    return array;
}

// A camera entity of `world`: 3D placed by a Transform, 2D by a Transform2D with a zoom of `zoom2D`.
class CameraFixture
{
public:
    // The entity lives in `world`, which must therefore outlast the fixture; the users below
    // declare the world first. The setup call has to come before the component lookups, because
    // they fetch the components it puts on the entity.
    CameraFixture(ecs::World& world, bool perspective, bool is2D)
        : entity_(world)
        , perspective_(perspective)
    {
        if (is2D) {
            K7Renderer::setupCamera2D(entity_, 0xFFFFFFFFu);
            ecs::Transform2D& t = world.registry.get<ecs::Transform2D>(entity_.entity());
            // The comma initialiser fills row by row, so the third column is the translation: a
            // point (x, y) goes to (0.5x + 0.3, 0.5y - 0.2). Depth is not part of this 3x3 matrix
            // and is set apart in `z`.
            t.local << 0.5f, 0.f, 0.3f, 0.f, 0.5f, -0.2f, 0.f, 0.f, 1.f;
            t.z = 5.f;
        } else {
            K7Renderer::setupCamera3D(entity_, 0xFFFFFFFFu);
            // The product applies its right factor first: the camera turns by 0.3 radians about a
            // tilted axis, then moves to (0.4, 1, 6). No axis lines up with the world, so swapped
            // rows or signs show up in the result.
            world.registry.get<ecs::Transform3D>(entity_.entity()).local = (Eigen::Translation3f(0.4f, 1.f, 6.f)
                * Eigen::AngleAxisf(0.3f, Eigen::Vector3f(0.2f, 1.f, 0.1f).normalized()))
                                                                               .matrix();
        }
        ecs::Camera& camera = world.registry.get<ecs::Camera>(entity_.entity());
        // Both projections match the 1280 by 800 viewport, whose ratio is 1.6: the perspective one
        // takes it as a parameter, the orthographic one spans 8 by 5 units. The projection does
        // not depend on `is2D`, so a 2D camera may be perspective too.
        camera.setProjection(perspective ? K7Renderer::makePerspective(0.8f, 1.6f, 0.1f, 100.f)
                                         : K7Renderer::makeOrthographic(-4.f, 4.f, -2.5f, 2.5f, 0.1f, 50.f));
        camera.viewport = ecs::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(1280, 800));
    }

    ecs::EntityRef ref() const { return entity_.ref(); }

    // Reads the values back from the component and the world matrix instead of repeating the
    // constructor's constants, so the script starts from the state that toolFootprintMatrix sees.
    // The key names are the script's input format.
    QJsonObject describe() const
    {
        const ecs::Camera& camera = entity_.world()->registry.get<ecs::Camera>(entity_.entity());
        const Eigen::Matrix4f placement = ecs::worldMatrix(entity_.ref());
        QJsonObject object;
        object["projection"] = toArray(camera.projection.data(), 16);
        object["placement"] = toArray(placement.data(), 16);
        object["orthographic"] = !perspective_;
        object["fovY"] = double(camera.fovY);
        object["nearHeight"] = double(camera.height);
        // Written out by hand, so it has to change together with the viewport set in the
        // constructor.
        object["viewport"] = QJsonArray { 0, 0, 1280, 800 };
        return object;
    }

private:
    ecs::ScopedEntity entity_;
    bool perspective_;
};

// The values agree with each other: 0.5 * (1, 0.2, 0) + 0.3 * (0, 0.9, 0.5) gives the position
// (0.5, 0.37, 0.15), and the normal is perpendicular to both edges at vertex 0. Normal, tangent
// and bitangent are deliberately not of unit length. An edit to one field needs the others
// recomputed.
MeshHit tiltedHit()
{
    MeshHit hit;
    hit.valid = true;
    hit.triangle[0] = { Eigen::Vector3f(0.f, 0.f, 0.f), Eigen::Vector2f(0.1f, 0.1f) };
    hit.triangle[1] = { Eigen::Vector3f(1.f, 0.2f, 0.f), Eigen::Vector2f(0.3f, 0.1f) };
    hit.triangle[2] = { Eigen::Vector3f(0.f, 0.9f, 0.5f), Eigen::Vector2f(0.1f, 0.35f) };
    hit.barycentric = Eigen::Vector3f(0.2f, 0.5f, 0.3f);
    hit.position = Eigen::Vector3f(0.5f, 0.37f, 0.15f);
    hit.normal = Eigen::Vector3f(0.1f, -0.5f, 0.9f);
    hit.tangent = Eigen::Vector3f(1.f, 0.2f, 0.f);
    hit.bitangent = Eigen::Vector3f(-0.1f, 0.85f, 0.5f);
    return hit;
}

// The geometry is written even when `valid` is false, so off the mesh the script has to go by the
// flag, just as the C++ side does.
QJsonObject describe(const MeshHit& hit)
{
    QJsonObject object;
    object["valid"] = hit.valid;
    QJsonArray triangle;
    for (const MeshHit::Vertex& v : hit.triangle)
        triangle.append(
            QJsonObject { { "position", toArray(v.position.data(), 3) }, { "uv", toArray(v.uv.data(), 2) } });
    object["triangle"] = triangle;
    object["barycentric"] = toArray(hit.barycentric.data(), 3);
    object["position"] = toArray(hit.position.data(), 3);
    object["normal"] = toArray(hit.normal.data(), 3);
    object["tangent"] = toArray(hit.tangent.data(), 3);
    object["bitangent"] = toArray(hit.bitangent.data(), 3);
    return object;
}

// Takes plain integers so that tables can loop over them; the casts check nothing. The tests below
// rely on 4 being the camera alignment and on space 0 measuring against the viewport height.
PaintData::DataBrush brushOf(int alignment, float size, int space)
{
    PaintData::DataBrush brush;
    brush.alignment = PaintData::DataBrushAlignment(alignment);
    brush.brushSize = size;
    brush.brushSizeSpace = PaintData::DataBrushSizeSpace(space);
    return brush;
}

// Runs the script once for all cases. The checks are EXPECT because ASSERT needs a function
// returning void. If the output is not valid JSON the returned object is empty, and the caller's
// size check then stops the test.
QJsonObject runModel(const QJsonArray& cases)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/tool_footprint.py") });
    EXPECT_TRUE(python.waitForStarted());
    python.write(QJsonDocument(QJsonObject { { "cases", cases } }).toJson());
    // Closing the channel gives the script its end of input. A script that reads everything before
    // answering would otherwise wait until the 60 second limit.
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The first loop describes the rows and the second evaluates them, with one script run in between.
// Row, camera and answer share the same index, so the three lists must stay in the same order.
TEST(ToolFootprint, MatchesTheNumpyModelForEveryAlignmentSpaceViewAndProjection)
{
    ecs::World world;
    struct Row
    {
        bool perspective;
        bool is2D;
        int alignment;
        int space;
        bool onMesh;
        float size;
        float rotation;
        QPoint cursor;
        float scaleCache;
    };
    // The loops make 2 * 2 * 6 * 3 * 2 = 144 rows. Rotation and cursor vary with alignment and
    // space: alignment 7 in space 2 turns by 2.45 radians with the cursor at (580, 440). Every
    // cursor stays inside the viewport.
    std::vector<Row> rows;
    for (const bool perspective : { true, false })
        for (const bool is2D : { false, true })
            for (const int alignment : { 0, 1, 2, 3, 4, 7 })
                for (const int space : { 0, 1, 2 })
                    for (const bool onMesh : { true, false })
                        rows.push_back({ perspective, is2D, alignment, space, onMesh,
                            space == 0       ? 0.12f
                                : space == 1 ? 0.4f
                                             : 0.05f,
                            0.35f * float(alignment), QPoint(300 + 40 * alignment, 500 - 30 * space), 1.7f });

    // The cameras stay alive until the second loop, which passes the same entities to
    // toolFootprintMatrix.
    std::vector<std::unique_ptr<CameraFixture>> cameras;
    QJsonArray cases;
    for (const Row& row : rows) {
        cameras.push_back(std::make_unique<CameraFixture>(world, row.perspective, row.is2D));
        QJsonObject object = cameras.back()->describe();
        MeshHit hit = tiltedHit();
        hit.valid = row.onMesh;
        object["hit"] = describe(hit);
        object["cursor"] = QJsonArray { row.cursor.x(), row.cursor.y() };
        object["alignment"] = row.alignment;
        object["brushSize"] = double(row.size);
        object["sizeSpace"] = row.space;
        object["is2D"] = row.is2D;
        object["rotation"] = double(row.rotation);
        object["scaleCache"] = double(row.scaleCache);
        cases.append(object);
    }
    const QJsonArray answers = runModel(cases)["cases"].toArray();
    ASSERT_EQ(answers.size(), int(rows.size()));

    // Counts real matrices. Without it the test would also pass if both sides agreed that a row
    // has none.
    int placed = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i << ": perspective " << row.perspective << ", 2D " << row.is2D
                                        << ", alignment " << row.alignment << ", space " << row.space << ", on mesh "
                                        << row.onMesh);
        MeshHit hit = tiltedHit();
        hit.valid = row.onMesh;
        // A fresh copy for each row, because the call may change it. Carrying it over would make a
        // row depend on the one before, while the script starts each from 1.7.
        float cache = row.scaleCache;
        const PaintData::DataBrush brush = brushOf(row.alignment, row.size, row.space);
        const std::optional<Eigen::Matrix4f> ours
            = toolFootprintMatrix(cameras[i]->ref(), hit, row.cursor, brush, row.is2D, row.rotation, cache);
        const QJsonObject theirs = answers[int(i)].toObject();
        EXPECT_NEAR(cache, theirs["scaleCache"].toDouble(), 1e-4);
        if (theirs["matrix"].isNull()) {
            EXPECT_FALSE(ours);
            continue;
        }
        ASSERT_TRUE(ours);
        ++placed;
        const QJsonArray matrix = theirs["matrix"].toArray();
        // The tolerance grows with the expected entry: 2e-4 around 0, 2e-3 for an entry of 9. Both
        // sides list the entries by columns.
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(ours->data()[k], matrix[k].toDouble(), 2e-4 * (1 + std::abs(matrix[k].toDouble())))
                << "entry " << k;
    }
    // Every camera looks towards the origin: off the mesh each row lands on the plane through it.
    EXPECT_EQ(placed, int(rows.size()));
}

class FootprintEdges : public ::testing::Test
{
protected:
    ecs::World world;
    // Must stay below `world`: members are initialised in declaration order, and this one uses it.
    CameraFixture camera3D { world, true, false };

    // Where the footprint's local point lands in the viewport, in pixels (y up).
    static Eigen::Vector2f pixelOf(const Eigen::Matrix4f& mvp, float x, float y)
    {
        // The footprint lies in its local plane z = 0. After the division by w, -1..1 maps to the
        // viewport, so 0 becomes pixel 640 across and 400 up. The point must not have a w of 0.
        const Eigen::Vector4f clip = mvp * Eigen::Vector4f(x, y, 0.f, 1.f);
        return Eigen::Vector2f(
            (clip.x() / clip.w() * 0.5f + 0.5f) * 1280.f, (clip.y() / clip.w() * 0.5f + 0.5f) * 800.f);
    }
};

// A size of 1e-6 would be far below one pixel, so the distance measured between local x = -1 and x
// = 1 comes from the lower limit.
TEST_F(FootprintEdges, ATinyBrushStillCoversTwoPixels)
{
    float cache = 1.f;
    const auto mvp
        = toolFootprintMatrix(camera3D.ref(), tiltedHit(), QPoint(), brushOf(4, 1e-6f, 1), false, 0.f, cache);
    ASSERT_TRUE(mvp);
    EXPECT_NEAR((pixelOf(*mvp, 1.f, 0.f) - pixelOf(*mvp, -1.f, 0.f)).norm(), 2.f, 0.02f);
}

TEST_F(FootprintEdges, CameraAlignmentIsScreenAlignedAndViewportSizeIsAFractionOfTheHeight)
{
    float cache = 1.f;
    const auto mvp
        = toolFootprintMatrix(camera3D.ref(), tiltedHit(), QPoint(), brushOf(4, 0.25f, 0), false, 0.f, cache);
    ASSERT_TRUE(mvp);
    const Eigen::Vector2f centre = pixelOf(*mvp, 0.f, 0.f);
    const Eigen::Vector2f right = pixelOf(*mvp, 1.f, 0.f) - centre;
    const Eigen::Vector2f up = pixelOf(*mvp, 0.f, 1.f) - centre;
    EXPECT_NEAR(right.y(), 0.f, 0.05f);
    EXPECT_NEAR(up.x(), 0.f, 0.05f);
    // The signs matter as well as the lengths: a mirrored footprint would pass the two alignment
    // checks above.
    EXPECT_GT(right.x(), 0.f);
    EXPECT_GT(up.y(), 0.f);
    // A quarter of the 800-pixel height across: a radius of 100 pixels.
    EXPECT_NEAR(right.x(), 100.f, 0.5f);
    EXPECT_NEAR(up.y(), 100.f, 0.5f);
}

TEST_F(FootprintEdges, ANormalAlongTheCameraRightAxisUsesTheUpAxis)
{
    MeshHit hit = tiltedHit();
    const Eigen::Matrix4f view = ecs::viewMatrix(camera3D.ref());
    // The first row of the view matrix is the camera's right axis in world space. Crossing the
    // normal with that axis gives a zero vector, which cannot be normalised; the finite check
    // below would catch the resulting NaNs.
    hit.normal = Eigen::Vector3f(view(0, 0), view(0, 1), view(0, 2));
    float cache = 1.f;
    const auto mvp = toolFootprintMatrix(camera3D.ref(), hit, QPoint(), brushOf(1, 0.4f, 1), false, 0.f, cache);
    ASSERT_TRUE(mvp);
    EXPECT_TRUE(mvp->allFinite());
    // Seen edge-on the footprint collapses to a vertical line on screen, but keeps its length.
    const Eigen::Vector2f a = pixelOf(*mvp, 0.f, 1.f) - pixelOf(*mvp, 0.f, -1.f);
    // Either local axis may be the one seen end-on, so the longer of the two is tested.
    const Eigen::Vector2f b = pixelOf(*mvp, 1.f, 0.f) - pixelOf(*mvp, -1.f, 0.f);
    EXPECT_GT(std::max(a.norm(), b.norm()), 10.f);
}

TEST_F(FootprintEdges, ARayThatMissesThePlaneGivesNoMatrix)
{
    // Turned away from the origin, the perspective camera's rays never reach the plane through it.
    world.registry.get<ecs::Transform3D>(camera3D.ref().entity).local
        = (Eigen::Translation3f(0.f, 0.f, 6.f) * Eigen::AngleAxisf(3.14159265f, Eigen::Vector3f::UnitY())).matrix();
    // A default hit stands for a cursor off the mesh. The cursor is at the viewport centre, so its
    // ray runs straight along the turned camera's view, towards growing z and away from the
    // origin.
    MeshHit offMesh;
    float cache = 1.f;
    EXPECT_FALSE(
        toolFootprintMatrix(camera3D.ref(), offMesh, QPoint(640, 400), brushOf(4, 0.2f, 0), false, 0.f, cache));
}

// Each edge's scale is its world length over its UV length. Here edge 0-1 gives 1.0198 / 0.2 =
// 5.099 and edge 1-2 gives 1.3191 / 0.2 = 6.596, so the weighted mean is 4.318 / 0.7 = 6.168. The
// result is also stored in the cache.
TEST(MeshHitScale, CollapsedUvEdgesAreLeftOutAndAnInvalidHitKeepsTheCache)
{
    MeshHit hit = tiltedHit();
    float cache = 3.f;
    // Edge 2-0 loses its UV length: edges 0-1 (weight 0.2) and 1-2 (weight 0.5) remain, renormalised.
    hit.triangle[2].uv = hit.triangle[0].uv;
    const float e01 = (hit.triangle[0].position - hit.triangle[1].position).norm() / 0.2f;
    const float e12 = (hit.triangle[1].position - hit.triangle[2].position).norm()
        / (hit.triangle[1].uv - hit.triangle[2].uv).norm();
    EXPECT_NEAR(hit.uvToWorldScale(cache), (0.2f * e01 + 0.5f * e12) / 0.7f, 1e-4f);
    EXPECT_NEAR(cache, (0.2f * e01 + 0.5f * e12) / 0.7f, 1e-4f);

    for (MeshHit::Vertex& v : hit.triangle)
        v.uv = Eigen::Vector2f(0.5f, 0.5f);
    // The first call overwrote the cache, so it is set again. With every UV edge collapsed there
    // is nothing to average and the cached 3 comes back.
    cache = 3.f;
    EXPECT_EQ(hit.uvToWorldScale(cache), 3.f);
    // The geometry is usable again, so it is the `valid` flag alone that makes the call fall back
    // on the cache.
    hit = tiltedHit();
    hit.valid = false;
    EXPECT_EQ(hit.uvToWorldScale(cache), 3.f);
    EXPECT_EQ(cache, 3.f);
}

} // namespace
} // namespace Qvx
