// The viewport editors' guides drawn by the renderer's pass driver into a 256-pixel target on an orthographic
// camera of 16 pixels per world unit, read back and measured by PIL: the plane's faint fill under its outline,
// the dot's 8-pixel ring and 6-pixel disc (the same at any zoom, over any depth), dashes near 8 pixels, the
// axis line, the band where a plane or the axis cuts a sphere; the items and states they queue, and the
// line-set builders.

#include "viewporteditors/src/RenderableAxis.h"
#include "viewporteditors/src/RenderableAxisIntersection.h"
#include "viewporteditors/src/RenderableDotPreview.h"
#include "viewporteditors/src/RenderablePlane.h"
#include "viewporteditors/src/RenderablePlaneIntersection.h"
#include "viewporteditors/src/RenderablePreviewLines.h"
#include "viewporteditors/src/ViewportEditorResources.h"

#include "gizmo/tests/GizmoTestSupport.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ScreenQuad.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/DrawQueues.h"
#include "renderer/src/Handle.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/SceneMeshes.h"
#include "renderer/src/TexturesGroup.h"
#include "SphereMesh.h"
#include "oglutils/src/MeshWithLayout.h"
#include "shaders/src/TextureCache.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using K7Renderer::DrawItem;
using K7Renderer::DrawList;

// Checks the guides in two ways: by the draw items and GL states they queue, and by the pixels
// they leave. The fixture holds one GL state object, a camera and its visibility bits. record()
// renders into a list for inspection, while drawn() also runs the queues into an offscreen target,
// reads it back and has a Python script measure the saved image. Tests change the zoom or the bits
// between draws, and the next call picks the change up. The last test works on line sets and
// bounds alone, outside the fixture.
constexpr int kSize = 256;

// Holds one drawn image in two row orders: the script's numbers in json count rows from the top,
// because the saved image is flipped, while rgba starts at the bottom row. Convert a row with
// kSize - 1 - y before mixing them.
struct Measured
{
    QJsonObject json;
    std::vector<uint8_t> rgba;
    std::array<int, 4> box() const
    {
        const QJsonArray b = json[QStringLiteral("box")].toArray();
        // A missing or malformed box reads as an array of another size and becomes four -1 values,
        // which is how an image with nothing above the threshold is recognised.
        if (b.size() != 4)
            return { -1, -1, -1, -1 };
        return { b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt() };
    }
    // Both corners are inclusive, so columns 96 to 159 give 159 - 96 + 1 = 64.
    int width() const { return box()[2] - box()[0] + 1; }
    int height() const { return box()[3] - box()[1] + 1; }
    int centre(int channel) const { return json[QStringLiteral("centre")].toArray()[channel].toInt(); }
    // A key that is absent gives an empty vector, so callers check the size before looping, or the
    // loop would pass without comparing anything.
    std::vector<int> runs(const char* which) const
    {
        std::vector<int> out;
        for (const QJsonValue& v : json[QLatin1String(which)].toArray())
            out.push_back(v.toInt());
        return out;
    }
    // Bottom row first, as GL reads.
    const uint8_t* at(int x, int row) const { return &rgba[size_t((row * kSize + x) * 4)]; }
};

class Renderables : public GizmoTest::GizmoGlFixture
{
protected:
    void SetUp() override
    {
        GizmoGlFixture::SetUp();
        registerViewportEditorResources();
        context = std::make_unique<OglUtils::OglContextData>();
        // 16 world units across 256 pixels gives the 16 pixels per unit that the expected sizes
        // are worked out from.
        setHalfExtent(8.f);
        // The eye stands at z = 10 looking at the origin with y up, so guides in the z = 0 plane
        // face it squarely and lie between the near and far distances of 0.1 and 100. The camera
        // stores the inverse of the matrix lookAt returns.
        camera.view
            = GizmoTest::lookAt(Eigen::Vector3f(0, 0, 10), Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitY()).inverse();
        camera.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
    }
    // The screen quad and the dash texture are kept per process; each test has its own GL context.
    void TearDown() override
    {
        OGLHelpers::releaseScreenQuad();
        context.reset();
        OGLHelpers::releaseTextureCache();
    }
    void setHalfExtent(float half)
    {
        // Assigns just the projection base of the camera, so the view and viewport from SetUp
        // survive a change of zoom. The scale is 256 / (2 * half) pixels per unit: 16 at 8, 1.6 at
        // 80 and 64 at 2.
        static_cast<ecs::CameraProjection&>(camera) = K7Renderer::makeOrthographic(-half, half, -half, half, 0.1f, 100.f);
    }

    // Queues without drawing: no target is made and parameters.frame is left as constructed, so
    // render has to cope without a frame being supplied here.
    DrawList record(K7Renderer::SimpleRenderable& renderable, const Eigen::Matrix4f& model)
    {
        K7Renderer::DrawParameters parameters;
        parameters.camera = camera;
        // The bits go on the copy inside the parameters, so a test changes what render sees by
        // assigning cameraBits before the call.
        parameters.camera.visibilityMask = int32_t(cameraBits);
        parameters.transform = model;
        DrawList list;
        renderable.render(list, parameters, *context);
        return list;
    }

    // Draws over black with the depth cleared to `depth`, then measures with PIL at `threshold`.
    Measured drawn(K7Renderer::SimpleRenderable& renderable, const Eigen::Matrix4f& model, int threshold,
        float depth = 1.f)
    {
        const GizmoTest::ColorDepthTarget target(*context, kSize);
        const float background[4] = { 0.f, 0.f, 0.f, 1.f };
        // Depth 1 is the far plane, which lets the guides pass a less-or-equal test. Depth 0 is
        // the near plane, which puts the whole scene in front of them.
        target.frame.clear(*context, background, depth, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        K7Renderer::DrawParameters parameters;
        parameters.camera = camera;
        parameters.camera.visibilityMask = int32_t(cameraBits);
        parameters.transform = model;
        parameters.frame = &target.frame;
        DrawList list;
        renderable.render(list, parameters, *context);
        K7Renderer::drawQueues(list, 0, 8, camera, target.frame, K7Renderer::FrameRenderParameters(), *context);
        Measured out;
        out.rgba = GizmoTest::readRgba(target.color.id, kSize);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("drawn.png"));
        // GL returns the bottom row first and image files start at the top, hence the vertical
        // flip. The pixels in rgba keep GL's order.
        if (!QImage(out.rgba.data(), kSize, kSize, QImage::Format_RGBA8888).mirrored().save(file)) {
            // A fatal gtest assertion needs a function returning void, so failures here are
            // recorded and the partly filled result is returned. Its empty json then reads as a
            // box of -1.
            ADD_FAILURE() << "image not written";
            return out;
        }
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(LIMNEX_TEST_DATA_DIR "/measure.py"), file, QString::number(threshold) });
        // A script that cannot start or runs past 60 seconds makes waitForFinished return false;
        // one that ran but failed is caught by its exit code.
        if (!python.waitForFinished(60000) || python.exitCode() != 0) {
            ADD_FAILURE() << python.readAllStandardError().toStdString();
            return out;
        }
        out.json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        return out;
    }

    static Eigen::Matrix4f scaled(float s)
    {
        Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
        m(0, 0) = m(1, 1) = m(2, 2) = s;
        return m;
    }

    std::unique_ptr<OglUtils::OglContextData> context;
    K7Renderer::Camera camera;
    uint32_t cameraBits = ecs::Viewer3D | ecs::Scene3D;
};

// A unit UV sphere placed in the world as the scene's painted meshes are: mask, texture set, meshes.
struct PaintedSphere
{
    explicit PaintedSphere(ecs::World& world, uint32_t maskBits = SceneMeshes::kEntityMaskBits)
        : entity(world)
    {
        // 24 rings and 48 sectors both step by 7.5 degrees, so ring and sector edges fall short of
        // the true radius by at most 1 - cos(3.75°), about 0.002, or 0.14 pixel at 64 pixels a
        // unit.
        const std::unique_ptr<aiMesh> mesh = makeMesh(ViewportEditorsTest::sphereSpec(24, 48));
        std::vector<RenderableMeshes::MeshEntry> entries(1);
        entries[0].gpuMesh = OGLHelpers::createImportedMesh(mesh.get(), entries[0].bounds);
        // Written after the import, which is handed the same field, so these are the bounds that
        // stand.
        entries[0].bounds = { { -1.f, -1.f, -1.f, 1.f, 1.f, 1.f } };
        meshes = std::make_unique<RenderableMeshes>(std::move(entries), &textureSet);
        ecs::Registry& registry = world.registry;
        registry.emplace<ecs::Mask>(entity.entity()).bits = maskBits;
        // The registry borrows the addresses of textureSet and the meshes, so this object must
        // stay where it was built for as long as the entity carries the components.
        registry.emplace<ecs::Handle<UvTileComponent>>(entity.entity(), ecs::Handle<UvTileComponent>::borrowed(&textureSet));
        registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
            entity.entity(), ecs::Handle<K7Renderer::Renderable>::borrowed(meshes.get()));
    }

    TexturesGroup textures;
    UvTileComponent textureSet { 0x51ull, &textures };
    std::unique_ptr<RenderableMeshes> meshes;
    // Declared last so that it is destroyed first: the entity goes before the meshes and texture
    // set its components borrow.
    ecs::ScopedEntity entity;
};

TEST_F(Renderables, PlaneDrawsAFaintFillUnderItsOutline)
{
    RenderablePlane plane;
    EXPECT_EQ(plane.fillColor(), Eigen::Vector4f(0.9f, 0.1f, 0.1f, 0.1f));
    EXPECT_EQ(plane.outlineColor(), Eigen::Vector4f(0.9f, 0.1f, 0.1f, 1.f));
    EXPECT_EQ(plane.isFilled(), 1);
    DrawList list = record(plane, Eigen::Matrix4f::Identity());
    const std::vector<DrawItem>& items = list.buckets[RenderablePlane::kBucket];
    ASSERT_EQ(items.size(), 2u) << "fill then outline";
    EXPECT_EQ(items[0].primitive, uint32_t(GL_TRIANGLES));
    EXPECT_EQ(items[1].primitive, uint32_t(GL_LINE_LOOP));
    OglUtils::OglStates fill, outline;
    items[0].setStates(&fill);
    items[1].setStates(&outline);
    EXPECT_TRUE(fill.has(OglUtils::OglStates::Blend));
    EXPECT_FALSE(outline.has(OglUtils::OglStates::Blend));
    // Both passes test depth without writing it, so nearer geometry hides the guide but the guide
    // hides nothing drawn later. With culling off it shows from either side.
    for (const OglUtils::OglStates* s : { &fill, &outline }) {
        EXPECT_TRUE(s->has(OglUtils::OglStates::DepthTest));
        EXPECT_FALSE(s->has(OglUtils::OglStates::CullFace));
        EXPECT_FALSE(s->depthMask);
    }

    // [-1, 1]² scaled by 2: 64 pixels a side about the middle.
    const Measured lit = drawn(plane, scaled(2.f), 200);
    EXPECT_NEAR(lit.width(), 64, 2) << "the outline";
    EXPECT_NEAR(lit.height(), 64, 2);
    // The bottom edge in GL rows; line smoothing may spread it over two rows.
    const int edgeRow = kSize - 1 - lit.box()[3];
    // If the outline's lowest image row is 159, edgeRow is 255 - 159 = 96, and row 97 is accepted
    // as well.
    EXPECT_GT(std::max(lit.at(kSize / 2, edgeRow)[0], lit.at(kSize / 2, edgeRow + 1)[0]), 200) << "opaque red";
    // The fill: a tenth of the red per pass of the translucent bucket, far below the outline.
    const uint8_t* inside = lit.at(kSize / 2, kSize / 2);
    // One pass over black gives 0.9 * 0.1 * 255, about 23, and a second brings it to about 44. The
    // range admits either but not a third, which would reach about 62.
    EXPECT_GE(inside[0], 18);
    EXPECT_LE(inside[0], 50);
    EXPECT_LE(inside[1], 8);
    EXPECT_LT(inside[1], inside[0] / 4);

    plane.setFilled(0);
    EXPECT_EQ(record(plane, Eigen::Matrix4f::Identity()).buckets[RenderablePlane::kBucket].size(), 1u);
    const Measured outlineOnly = drawn(plane, scaled(2.f), 30);
    EXPECT_NEAR(outlineOnly.width(), 64, 2);
    EXPECT_EQ(outlineOnly.at(kSize / 2, kSize / 2)[0], 0) << "no fill";

    // A new colour replaces the red, green and blue of both passes and leaves their alphas at 0.1
    // and 1.
    plane.setColor(PaintData::Float3(0.f, 1.f, 0.f));
    EXPECT_EQ(plane.fillColor(), Eigen::Vector4f(0.f, 1.f, 0.f, 0.1f));
    EXPECT_EQ(plane.outlineColor(), Eigen::Vector4f(0.f, 1.f, 0.f, 1.f));
}

TEST_F(Renderables, DotIsAnEightPixelRingOrASixPixelDiscAtAnyZoomAndDepth)
{
    RenderableDotPreview dot;
    EXPECT_EQ(dot.mode(), 0) << "a filled dot until the owner says otherwise";
    // White inside and red outside differ in green, which is why the disc's middle is judged by
    // that channel.
    dot.setColors(PaintData::Float3(1.f, 1.f, 1.f), PaintData::Float3(1.f, 0.f, 0.f));
    const struct
    {
        int mode;
        int size;
        bool hollow;
    } rows[] = { { 1, 8, true }, { 0, 6, false }, { 2, 6, false } };
    for (const auto& row : rows) {
        dot.setMode(row.mode);
        // The second extent shrinks the world tenfold, from 16 to 1.6 pixels per unit, so a dot
        // sized in world units would miss the expected size at one of the two.
        for (float half : { 8.f, 80.f }) {
            setHalfExtent(half);
            // Depth cleared to the near plane: the dot ignores the scene's depth.
            const Measured m = drawn(dot, Eigen::Matrix4f::Identity(), 60, 0.f);
            EXPECT_NEAR(m.width(), row.size, 1) << "mode " << row.mode << " zoom " << half;
            EXPECT_NEAR(m.height(), row.size, 1) << "mode " << row.mode << " zoom " << half;
            const uint8_t* centre = m.at(kSize / 2, kSize / 2);
            if (row.hollow)
                EXPECT_LT(centre[0] + centre[1] + centre[2], 60) << "transparent centre, zoom " << half;
            else
                EXPECT_GT(centre[1], 200) << "white middle of the disc, zoom " << half;
        }
    }
    // The loop leaves the dot in mode 2, so these states are those of a disc.
    DrawList list = record(dot, Eigen::Matrix4f::Identity());
    ASSERT_EQ(list.buckets[RenderableDotPreview::kBucket].size(), 1u);
    OglUtils::OglStates states;
    list.buckets[RenderableDotPreview::kBucket][0].setStates(&states);
    EXPECT_FALSE(states.has(OglUtils::OglStates::DepthTest));
    EXPECT_TRUE(states.has(OglUtils::OglStates::Blend));
}

TEST_F(Renderables, PreviewLinesAreDashedNearEightPixelsInFrontAndFaintBehind)
{
    std::unique_ptr<RenderablePreviewLines> square = makeSquarePreviewLines();
    EXPECT_EQ(square->color(), Eigen::Vector4f(0.8f, 0.8f, 0.8f, 1.f));
    square->setColor(Eigen::Vector4f(0.f, 1.f, 0.f, 1.f));
    DrawList list = record(*square, Eigen::Matrix4f::Identity());
    const std::vector<DrawItem>& items = list.buckets[RenderablePreviewLines::kBucket];
    ASSERT_EQ(items.size(), 2u);
    OglUtils::OglStates front, behind;
    items[0].setStates(&front);
    items[1].setStates(&behind);
    // The two depth functions are complements: a fragment passes exactly one of them, so the faint
    // pass adds nothing over the visible dashes.
    EXPECT_EQ(front.depthFunc, GLenum(GL_LEQUAL));
    EXPECT_EQ(behind.depthFunc, GLenum(GL_GREATER));
    EXPECT_EQ(items[0].primitive, uint32_t(GL_LINES));

    // Edges of 64 and 128 pixels: trilinear filtering keeps one period of the pattern at 8 pixels.
    for (float scale : { 2.f, 4.f }) {
        const Measured m = drawn(*square, scaled(scale), 90);
        // The square is 2 units wide before scaling, and 2 * 16 = 32 pixels, so scale 2 gives 64
        // and scale 4 gives 128.
        EXPECT_NEAR(m.width(), 32 * scale, 2);
        const std::vector<int> on = m.runs("on"), off = m.runs("off");
        ASSERT_GE(on.size(), 4u) << "dashed";
        ASSERT_GE(off.size(), 4u);
        // Adding a lit run to the gap of the same index gives one period. The two lists may differ
        // in length, so the shorter one sets the count.
        for (std::size_t i = 0; i < std::min(on.size(), off.size()); ++i)
            EXPECT_NEAR(on[i] + off[i], 8, 1) << "period " << i << " at scale " << scale;
    }

    // Behind the scene (depth cleared to the near plane) only the 35 % pass shows.
    const Measured hidden = drawn(*square, scaled(3.f), 10, 0.f);
    ASSERT_EQ(hidden.box().size(), 4u);
    // Dashes leave gaps at places not fixed here, so the whole image is searched for its peak. 35
    // % of full green is about 89, inside the limits of 40 and 120.
    int brightest = 0;
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
            brightest = std::max<int>(brightest, hidden.at(x, y)[1]);
    EXPECT_GT(brightest, 40);
    EXPECT_LT(brightest, 120) << "faint";
}

TEST_F(Renderables, AxisIsAnOpaqueSegmentAlongItsFrameX)
{
    RenderableAxis axis;
    EXPECT_EQ(axis.color(), Eigen::Vector4f(1.f, 0.f, 0.f, 1.f));
    axis.setColor(PaintData::Float3(0.f, 0.f, 1.f));
    const Measured m = drawn(axis, scaled(2.f), 100);
    EXPECT_NEAR(m.width(), 64, 2);
    EXPECT_LE(m.height(), 3);
    EXPECT_GT(m.centre(2), 150);
    // Channel 0 is red, the default colour, so a zero shows that the blue set above replaced it
    // entirely.
    EXPECT_EQ(m.centre(0), 0);
}

TEST_F(Renderables, AMissingProgramQueuesNothingUntilItIsBack)
{
    RenderableAxis axis;
    RenderableDotPreview dot;
    // Both guides were built while the programs were registered, so this exercises the lookup made
    // when rendering, not construction.
    unregisterViewportEditorResources();
    DrawList list = record(axis, Eigen::Matrix4f::Identity());
    DrawList dots = record(dot, Eigen::Matrix4f::Identity());
    for (const DrawList* l : { &list, &dots })
        for (const auto& bucket : l->buckets)
            EXPECT_TRUE(bucket.empty());
    registerViewportEditorResources();
    // The same axis object must recover, so a failed lookup may not be remembered as final.
    EXPECT_EQ(record(axis, Eigen::Matrix4f::Identity()).buckets[RenderableAxis::kBucket].size(), 1u);
}

TEST_F(Renderables, IntersectionsDrawABandWhereTheGuideCutsThePaintedSphere)
{
    ecs::World world;
    setHalfExtent(2.f); // 64 pixels a unit: the sphere spans the middle half of the target
    RenderablePlaneIntersection plane(world);
    EXPECT_EQ(plane.planeEquation(), PaintData::Float4(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(plane.width(), 8.f);
    EXPECT_TRUE(record(plane, Eigen::Matrix4f::Identity()).buckets[6].empty()) << "no painted mesh yet";
    {
        // The inner scope ends the sphere's life, and its entity's, before the last check, which
        // needs a world without painted meshes.
        PaintedSphere sphere(world);
        // The band's half width in world units is the length of half the width's offset in normalised device
        // coordinates: width / 4 pixels, so a 16-pixel width gives a band 8 pixels across, whose outer 3 pixels
        // each side fade out.
        plane.setWidth(16.f);
        const Measured band = drawn(plane, Eigen::Matrix4f::Identity(), 60);
        // The plane x = 0 seen from +z: a vertical band over the sphere's middle, from its top to its bottom.
        EXPECT_NEAR((band.box()[0] + band.box()[2]) / 2.0, kSize / 2.0, 1.5);
        EXPECT_GE(band.height(), 110) << "the sphere is 128 pixels high";
        // Of the 8 pixels, 8 - 2 * 3 = 2 are at full strength. The threshold cuts somewhere in the
        // fading edges, so the measured width lies between 2 and 8, about 5.
        EXPECT_NEAR(band.width(), 5, 2);
        const uint8_t* middle = band.at(kSize / 2, kSize / 2);
        EXPECT_GT(middle[0], 180) << "the inner colour, red";
        EXPECT_LT(middle[1], 40);
        // 20 pixels is about 0.31 units: still well inside the sphere's 64-pixel radius, but far
        // beyond the band's half width of 4.
        EXPECT_EQ(band.at(kSize / 2 + 20, kSize / 2)[0], 0) << "nothing away from the plane";

        // Twice the width, twice the band.
        plane.setWidth(32.f);
        const Measured wide = drawn(plane, Eigen::Matrix4f::Identity(), 60);
        EXPECT_NEAR(wide.width(), 2 * band.width(), 3);

        // The 2D view's camera shows no scene layer: nothing queued.
        cameraBits = ecs::Viewer2D | ecs::Scene2D;
        const Measured none = drawn(plane, Eigen::Matrix4f::Identity(), 60);
        // The corner is tested because width() would give 1, not 0, for an empty image.
        EXPECT_TRUE(none.box()[0] < 0) << "nothing drawn";
        cameraBits = ecs::Viewer3D | ecs::Scene3D;

        // The axis along z through the centre pierces the sphere's front: a disc round that point.
        RenderableAxisIntersection axis(world);
        axis.setLine(PaintData::Float3(0, 0, 0), PaintData::Float3(0, 0, 1));
        axis.setWidth(32.f);
        const Measured pole = drawn(axis, Eigen::Matrix4f::Identity(), 60);
        EXPECT_NEAR((pole.box()[0] + pole.box()[2]) / 2.0, kSize / 2.0, 1.5);
        EXPECT_NEAR((pole.box()[1] + pole.box()[3]) / 2.0, kSize / 2.0, 1.5);
        // The axis has the 32-pixel width used for the wide band, so its disc should be as wide as
        // that band. Both poles project to the same pixel under this camera, which leaves a single
        // disc to measure.
        EXPECT_NEAR(pole.width(), 2 * band.width(), 3) << "a disc where the axis pierces the front of the sphere";
        EXPECT_NEAR(pole.height(), pole.width(), 2);
    }
    // The camera bits still include Scene3D, so this mesh is in a layer the camera shows, and the
    // empty bucket comes down to the missing painted bit.
    PaintedSphere unpainted(world, ecs::Scene3D);
    EXPECT_TRUE(record(plane, Eigen::Matrix4f::Identity()).buckets[6].empty()) << "meshes without the painted bit";
}

// A plain TEST without the fixture sets up no GL context, so building preview lines and asking for
// their bounds must not depend on one.
TEST(PreviewLineBuilders, CirclesBoxesAndBounds)
{
    const LineSet circle = makeCircleLines(4, Eigen::Vector3f::UnitZ(), 2.f);
    ASSERT_EQ(circle.vertices.size(), 16u);
    // The closing segment comes first, joining the last vertex to vertex 0, and each later pair
    // joins neighbours.
    EXPECT_EQ(circle.indices, (std::vector<uint32_t> { 3, 0, 0, 1, 1, 2, 2, 3 }));
    for (int i = 0; i < 4; ++i) {
        const Eigen::Vector3f p(circle.vertices[i * 4], circle.vertices[i * 4 + 1], circle.vertices[i * 4 + 2]);
        EXPECT_NEAR(p.norm(), 2.f, 1e-5f);
        EXPECT_NEAR(p.z(), 0.f, 1e-6f) << "in the plane across the axis";
        // Each vertex is four floats, position then a value alternating 0 and 1. With an even
        // count every segment, the closing one included, joins a 0 to a 1.
        EXPECT_EQ(circle.vertices[i * 4 + 3], float(i % 2));
    }
    LineSetBuilder builder;
    builder.append(circle);
    builder.append(circle);
    const LineSet two = builder.take();
    // The first circle has 8 indices, so index 8 opens the second: its 3 is shifted by the 4
    // vertices before it, giving 7.
    EXPECT_EQ(two.indices[8], 7u) << "the second set's indices follow the first's vertices";

    const struct
    {
        std::unique_ptr<RenderablePreviewLines> lines;
        Eigen::Vector3f min, max;
    } rows[] = {
        { makeBoxPreviewLines(), { -1, -1, -1 }, { 1, 1, 1 } },
        { makeSquarePreviewLines(), { -1, -1, 0 }, { 1, 1, 0 } },
        { makeSpherePreviewLines(), { -1, -1, -1 }, { 1, 1, 1 } },
    };
    for (const auto& row : rows) {
        const std::optional<Eigen::AlignedBox3f> box = row.lines->boundingBox();
        ASSERT_TRUE(box);
        // isApprox scales its tolerance by the vectors' lengths, while the second test is a plain
        // distance; meeting either is enough.
        EXPECT_TRUE(box->min().isApprox(row.min, 1e-5f) || (box->min() - row.min).norm() < 1e-5f);
        EXPECT_TRUE(box->max().isApprox(row.max, 1e-5f) || (box->max() - row.max).norm() < 1e-5f);
    }
    const RenderablePreviewLines empty({}, {});
    const std::optional<Eigen::AlignedBox3f> none = empty.boundingBox();
    ASSERT_TRUE(none) << "always present";
    // With no vertices the box is inverted, its minimum the largest float and its maximum the
    // lowest. Callers must test for an empty box, since the optional holds a value even then.
    EXPECT_EQ(none->min(), Eigen::Vector3f::Constant(3.4028235e38f));
    EXPECT_EQ(none->max(), Eigen::Vector3f::Constant(-3.4028235e38f));
}

} // namespace
} // namespace Qvx
