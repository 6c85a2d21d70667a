// The tool presets' previews on llvmpipe: brush and tool presets as the sample stroke on the brush plane,
// material presets on the previews' rounded sphere, no preview for other types, data errors logged on the
// engine's channel, and the shelf's presets read under their lock until the computation holds its own copy.
#include "previewengines/src/ToolPresetPreviewsEngine.h"

#include "data/src/DataContext.h"
#include "datapreview/src/IDataPreview.h"
#include "datapreview/tests/PreviewEngineFixture.h"
#include "datautils/src/PaintToolDefaults.h"
#include "log/tests/RecordingDelegate.h"
#include "oglutils/src/OffscreenContext.h"
#include "previewengines/tests/TestDataPreview.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"
#include "renderer/src/RendererCamera.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "toolpreset/src/ResourcePreset.h"

#include <gtest/gtest.h>
#include <thread>

namespace Qvx::PreviewEngines {
namespace {

// The comma expression makes the call run during static initialisation, before main and so before
// a fixture creates a context; the bool only gives the call a place to run.
const bool kDefaultFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);

using TestPreview = test::TestDataPreview;

// Installs its own `service` as the global IDataPreview, so a test can hook into the engine's work
// through `onEngine`. Tests leave what they create in `computation` and `presets`, which TearDown
// releases in a fixed order.
class ToolPresetPreviewsEngineTest : public test::PreviewEngineFixture
{
protected:
    void SetUp() override
    {
        PreviewEngineFixture::SetUp();
        // Google Test calls TearDown even after a skip or a fatal failure, so TearDown has to cope
        // with the members this return leaves unset.
        if (IsSkipped() || HasFatalFailure())
            return;
        registerToolPresetClasses();
        shelf = registry.createContext(QStringLiteral("shelf"), qt.get());
        service.frontEnd = engine.get();
        service.sphere = sphereMesh();
        IDataPreview::setInstance(&service);
        toolPresets = std::make_unique<ToolPresetPreviewsEngine>();
    }

    void TearDown() override
    {
        // The global instance points at a member of this fixture, so it is withdrawn before the
        // fixture goes.
        IDataPreview::setInstance(nullptr);
        presets.clear();
        // The computation goes before the engine that made it. Both are released inside the base's
        // teardown, with the collision mesh the service kept from setScene, because the member
        // destructors would run only after it.
        tearDownWith([this] {
            computation.reset();
            toolPresets.reset();
            service.collision = Owner<ResourceCollisionMesh>();
        });
    }

    // A paint tool with a fine round brush.
    Object paintTool()
    {
        Object tool = tools.createObject("DataActionPaint");
        initializePaintAction(tool);
        // The small size keeps the stroke thin; the upper bound on covered pixels in the brush
        // test depends on it.
        tool.getObject("brush").setPrimitive("brushSize", Primitive(0.01f));
        return tool;
    }

    // Wraps a paint tool in a preset whose type comes from a plain number, so a test can walk
    // through type values without naming them.
    Object presetObject(uint32_t type)
    {
        Object holder = tools.createObject("DataToolPreset");
        holder.setObject("preset", paintTool());
        ResourcePresetDef::setToolPresetType(&holder, DataToolPresetType(type));
        return holder;
    }

    // Keeps only the lines that carry the engine's channel prefix, so messages of other channels
    // do not disturb the counts.
    QStringList engineErrors()
    {
        QStringList out;
        for (const Recorded& line : recorder.recorder->taken())
            if (line.message.contains(QStringLiteral("[DBG ERROR][DataToolPreset PreviewEngine]")))
                out << line.message;
        return out;
    }

    // One sample gives a factor of 1, so renderSize is 128 x 128 as well and no reduction is
    // needed.
    const PreviewComputationHints hints { QSize(128, 128), 1, 1 };
    GlobalRecorder recorder;
    ScopedMessageHandler handler;
    ResourceContext* shelf = nullptr;
    TestPreview service;
    DataContext tools;
    std::vector<Owner<ResourcePreset>> presets;
    std::unique_ptr<ToolPresetPreviewsEngine> toolPresets;
    std::unique_ptr<IPreviewsComputation> computation;
};

TEST_F(ToolPresetPreviewsEngineTest, MaterialBrushAndToolPresetsArePreviewedOtherTypesAreNot)
{
    // Type 3 must give null, and the check after the loop requires that refusal to be silent: a
    // type without preview is not a data error.
    const struct
    {
        uint32_t type;
        bool previewed;
    } cases[] = { { 1, true }, { 2, true }, { 3, false }, { 4, true } };
    for (const auto& row : cases) {
        // createComputation returns an owning raw pointer; reset takes it and deletes the
        // computation of the row before.
        computation.reset(toolPresets->createComputation(presetObject(row.type), hints));
        EXPECT_EQ(computation != nullptr, row.previewed) << "type " << row.type;
    }
    EXPECT_TRUE(engineErrors().isEmpty()) << engineErrors().join('\n').toStdString();
}

TEST_F(ToolPresetPreviewsEngineTest, ANullPresetLogsOneNullAccessLineAndGivesNoComputation)
{
    // A default-constructed Object is null. The exception its access raises must end inside the
    // engine, or it would escape this call and fail the test.
    computation.reset(toolPresets->createComputation(Object(), hints));
    EXPECT_EQ(computation, nullptr);
    const QStringList errors = engineErrors();
    // Asserted, not expected, since front() below needs a non-empty list.
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.front().contains(QStringLiteral("Null object access"))) << errors.front().toStdString();
}

TEST_F(ToolPresetPreviewsEngineTest, ABrushPresetPaintsTheSampleStrokeOnThePlane)
{
    presets.push_back(ownResource(new ResourcePreset(QStringLiteral("brush"), paintTool(), BrushPreset, shelf)));
    computation.reset(toolPresets->createComputation(presets.back().get(), hints));
    ASSERT_NE(computation, nullptr);
    // Runs on the test's own thread; the cache, its ready flag and the computing gate take no
    // part.
    const QMap<QString, QImage> previews = computation->compute(hints);
    ASSERT_TRUE(previews.contains(QStringLiteral("user0"))) << previews.keys().join(' ').toStdString();
    const QImage coverage = previews.value(QStringLiteral("user0"));
    ASSERT_EQ(coverage.size(), QSize(128, 128));
    int covered = 0;
    // A pixel counts as covered when its red channel is above 128, so faint stroke edges are left
    // out.
    for (int y = 0; y < coverage.height(); ++y)
        for (int x = 0; x < coverage.width(); ++x)
            covered += qRed(coverage.pixel(x, y)) > 128;
    // A thin wave across the plane: some of it, far from all of it.
    EXPECT_GT(covered, 200);
    // Of the 16384 pixels, more than 200 and fewer than 8192 must be covered: an empty image fails
    // the first bound, a filled one the second.
    EXPECT_LT(covered, 128 * 128 / 2);
}

TEST_F(ToolPresetPreviewsEngineTest, APresetUnloadedWhileItsComputationIsMadeIsReadWhole)
{
    presets.push_back(ownResource(new ResourcePreset(QStringLiteral("brush"), paintTool(), BrushPreset, shelf)));
    ResourcePreset* preset = presets.back().get();
    std::thread unloader;
    bool writableMeanwhile = true;
    // Called from within createComputation on this thread, at the moment the engine asks for the
    // paint engine, when the preset's read lock should be held.
    service.onEngine = [&] {
        // The engine may ask more than once, and assigning to a std::thread that is still joinable
        // ends the program.
        if (unloader.joinable())
            return;
        // A timeout of 0 makes this a probe: it fails at once while a reader holds the preset,
        // where a blocking lock on this thread would wait for itself.
        writableMeanwhile = preset->tryLockForWrite(0);
        if (writableMeanwhile)
            preset->unlock();
        // The memory manager's unload: it waits for the readers.
        unloader = std::thread([preset] {
            // Blocks until createComputation has given up its read lock, so the unload cannot
            // empty the preset halfway through the copy.
            const ResourceLockGuard lock(ResourceLockGuard::Write, preset);
            preset->unload();
        });
    };
    computation.reset(toolPresets->createComputation(preset, hints));
    // The hook captures locals of this test by reference, so it must not stay in the fixture's
    // service.
    service.onEngine = nullptr;
    // Shows that the hook ran at all; without it the checks below would say nothing, and join
    // would throw.
    ASSERT_TRUE(unloader.joinable());
    unloader.join();
    EXPECT_FALSE(writableMeanwhile);
    EXPECT_TRUE(preset->data().isNull()) << "the unload was not done";
    EXPECT_NE(computation, nullptr);
    EXPECT_TRUE(engineErrors().isEmpty()) << engineErrors().join('\n').toStdString();
}

} // namespace
} // namespace Qvx::PreviewEngines

namespace Qvx::PreviewEngines {
namespace {

// Uses no fixture, since building the stroke object needs only the registered data classes and a
// camera, no paint engine.
TEST(ToolPresetStrokeTest, TheSampleStrokeIsSeenInThreeDimensionsThroughTheCamera)
{
    PaintData::registerPaintDataClasses();
    DataContext context;
    K7Renderer::Camera camera;
    // Puts a recognisable value into the view matrix, so the comparison below shows that the
    // stroke carries this camera's matrix.
    camera.view(0, 3) = 2.f;
    const Object stroke = ToolPresetPreviewsEngine::makeStrokeObject(context, camera);
    ASSERT_FALSE(stroke.isNull());
    EXPECT_TRUE(stroke.getPrimitive("viewType") == Primitive(PaintData::EnumBase { 1 }));
    EXPECT_TRUE(stroke.getPrimitive("viewMatrix") == Primitive(PaintData::Matrix4(camera.view)));
}

} // namespace
} // namespace Qvx::PreviewEngines
