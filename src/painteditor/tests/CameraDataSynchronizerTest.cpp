// The link between the 3D view's camera and the project's selected camera: store, apply, the resolution gate's
// fit (the round trip checked with numpy, tests/data/camera_gate.py), the busy guard, the switch to the
// default camera and the gate settings. The camera document is the camera module's; a small one stands in.

#include "painteditor/src/CameraDataSynchronizer.h"

#include "FakeCameraDocument.h"
#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "datautils/src/DataModifier.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/PaintDataClassMacros.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/ICameraDocument.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "painteditor/tests/DataScript.h"
#include "renderer/src/World.h"

#include <QGLViewer/camera.h>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx {

namespace {

using PaintData::Float2;
using PaintData::Float3;
using PaintData::Float4;
using test::FakeCameraDocument;

// Each test drives a real qglviewer camera against a small camera document and checks what arrives
// on the other side. The synchronizer gets pointers to both, so a test declares the document first
// and the synchronizer after it: locals are destroyed in reverse order, and the fixture's members
// outlive them.
class CameraDataSynchronizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        registerViewerSettingsClasses();
        DataTypeRegistry::registerClass<CameraTransformationData>();
        DataTypeRegistry::registerClass<TestCameraSettings>();
        // 800 by 400 gives a view aspect of 2, the value the round trip test passes on as
        // view_aspect.
        camera.setScreenWidthAndHeight(800, 400);
        camera.setSceneRadius(2.0);
        camera.setPosition(qglviewer::Vec(0.0, 0.0, 5.0));
        camera.lookAt(qglviewer::Vec(0.0, 0.0, 0.0));
        camera.setPivotPoint(qglviewer::Vec(0.0, 0.0, 0.0));
    }

    // Construction already brings the two sides in line, so the document's load state and
    // selection at the moment of this call decide what happens. Tests place their selection before
    // or after it accordingly.
    std::unique_ptr<CameraDataSynchronizer> make(FakeCameraDocument& document)
    {
        return std::make_unique<CameraDataSynchronizer>(&camera, world, &document);
    }

    qglviewer::Camera camera;
    ecs::World world;
};

// The script answers with one boolean per checked key. Output that is no JSON object parses to an
// empty one, whose missing keys read as false, so a failed run fails the expectations instead of
// passing unnoticed.
QJsonObject checkRoundTrip(const QJsonObject& record)
{
    return QJsonDocument::fromJson(
        test::runDataScript(QStringLiteral("camera_gate.py"), QJsonDocument(record).toJson()))
        .object();
}

TEST(CameraGate, TheFitFactorIsTheFilmsShareOfTheGate)
{
    // The expected factors are 0.98 times the smaller of 1 and view aspect over film aspect: 0.5 /
    // 1 gives 0.49, while 2 / 1 is capped at 1 and gives 0.98. A film aspect of 0 cannot be
    // divided by and has its own result, 1.
    const struct
    {
        float filmAspect, viewAspect, fit;
    } rows[] = {
        { 0.f, 2.f, 1.f }, // no film
        { 1.5f, 1.5f, 0.98f }, // the film's aspect is the view's
        { 1.f, 0.5f, 0.49f }, // a square film in a portrait view: limited by the width
        { 1.f, 2.f, 0.98f }, // a square film in a landscape view: limited by the height
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(CameraDataSynchronizer::gateFitFactor(row.filmAspect, row.viewAspect), row.fit)
            << row.filmAspect << " in " << row.viewAspect;
    EXPECT_EQ(CameraDataSynchronizer::scaledFieldOfView(0.7f, 1.f), 0.7f);
    // The factor divides the tangent of the half angle, not the angle: tan(0.35) is about 0.365,
    // half of that 0.1825, and the result about 0.361 rather than 0.35.
    EXPECT_FLOAT_EQ(CameraDataSynchronizer::scaledFieldOfView(0.7f, 2.f), 2.f * std::atan(std::tan(0.35f) / 2.f));
}

TEST_F(CameraDataSynchronizerTest, AStoreWithoutTheGateWritesTheViewAndAnOrthographicViewWritesTypeOne)
{
    FakeCameraDocument document(ICameraDocument::CreatedEmpty);
    Object scene = document.addSceneCamera("Shot");
    scene.setPrimitive("type", Primitive(PaintData::EnumBase(2)));
    scene.setPrimitive("orthographicHeight", Primitive(3.f));
    document.select(scene);
    // The camera is selected before the synchronizer exists, so the two checks below see what
    // construction applied.
    auto sync = make(document);
    EXPECT_EQ(camera.type(), qglviewer::Camera::ORTHOGRAPHIC) << "any type but 0 is orthographic";
    EXPECT_NEAR(2.0 * CameraDataSynchronizer::orthoHalfHeight(camera), 3.0, 1e-5);

    // Type and field of view are set before the position, because the move is what triggers the
    // store. Set after it, they would miss that store.
    camera.setType(qglviewer::Camera::PERSPECTIVE);
    camera.setFieldOfView(0.9);
    camera.setPosition(qglviewer::Vec(1.0, 2.0, 6.0)); // the frame reports the move: the view is stored
    EXPECT_EQ(scene.getPrimitive("position").float3Value(), Float3(1.f, 2.f, 6.f));
    EXPECT_EQ(scene.getPrimitive("type").enumValue().value, 0);
    const float focal = scene.getPrimitive("focalLength").floatValue();
    // Half of 24 over the tangent of half the field of view: 12 / tan(0.45) is about 24.84.
    EXPECT_NEAR(focal, 24.f * 0.5f / std::tan(0.45f), 1e-4);
    EXPECT_NEAR(scene.getPrimitive("orthographicHeight").floatValue(),
        float(2.0 * CameraDataSynchronizer::orthoHalfHeight(camera)), 1e-5)
        << "written for a perspective view too";
    const qglviewer::Quaternion q = camera.orientation();
    const Float4 rotation = scene.getPrimitive("rotation").float4Value();
    // qglviewer keeps the vector part at 0 to 2 and the scalar part at 3, and the stored Float4
    // has the same order.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(rotation[i], float(q[i]));

    camera.setType(qglviewer::Camera::ORTHOGRAPHIC);
    camera.setPosition(qglviewer::Vec(1.0, 2.0, 7.0));
    EXPECT_EQ(scene.getPrimitive("type").enumValue().value, 1);
    // A guard left set would cut this camera off in both directions: it would be neither applied
    // nor stored into.
    EXPECT_FALSE(scene.property(QStringLiteral("ignoreCameraUpdates"), false).toBool()) << "the guard is cleared";
}

TEST_F(CameraDataSynchronizerTest, WithTheGateOnAStoredViewAppliesBackToTheSameView)
{
    FakeCameraDocument document(ICameraDocument::CreatedEmpty);
    Object shot = document.addSceneCamera("Shot");
    shot.setPrimitive("features", Primitive(uint32_t(1)));
    // The film's aspect is 3 against the view's 2, so the fit is 0.98 * 2 / 3, about 0.653. With a
    // factor of 1, a store and an apply that both left the fit out would still agree.
    shot.setPrimitive("filmSize", Primitive(Float2(36.f, 12.f))); // wider than the 2:1 view
    auto sync = make(document);
    // Selecting applies the shot to the view, so the test sets its own projection and angle only
    // afterwards.
    document.select(shot);

    // Perspective: the field of view.
    camera.setType(qglviewer::Camera::PERSPECTIVE);
    camera.setFieldOfView(0.8);
    const double halfHeight = CameraDataSynchronizer::orthoHalfHeight(camera);
    DataModifier immediate;
    // Setting the field of view does not move the frame, so the store is called directly.
    sync->storeViewerCamera(shot, immediate);
    const float focal = shot.getPrimitive("focalLength").floatValue();
    const float ortho = shot.getPrimitive("orthographicHeight").floatValue();
    // The view is changed in between, so that only the apply can bring 0.8 back.
    camera.setFieldOfView(0.3);
    sync->applySelectedCamera();
    // No height check is read in the perspective pass, so the original half height also fills the
    // applied entry.
    const QJsonObject perspective = checkRoundTrip({ { "fov", 0.8 }, { "half_height", halfHeight },
        { "film", QJsonArray { 36.0, 12.0 } }, { "view_aspect", 2.0 }, { "margin", 0.02 }, { "focal", focal },
        { "ortho", ortho }, { "applied_fov", camera.fieldOfView() }, { "applied_half_height", halfHeight } });
    for (const char* key : { "focal", "ortho", "appliedFov", "roundTripFov" })
        EXPECT_TRUE(perspective.value(QLatin1String(key)).toBool()) << key;

    // Orthographic: the height.
    camera.setType(qglviewer::Camera::ORTHOGRAPHIC);
    CameraDataSynchronizer::setOrthoHeight(camera, 3.0);
    const double orthoHalf = CameraDataSynchronizer::orthoHalfHeight(camera);
    // The rest of the pass builds on this half height, so a mismatch ends the test here.
    ASSERT_NEAR(orthoHalf, 1.5, 1e-9);
    sync->storeViewerCamera(shot, immediate);
    CameraDataSynchronizer::setOrthoHeight(camera, 9.0);
    sync->applySelectedCamera();
    const QJsonObject orthographic = checkRoundTrip(
        { { "fov", camera.fieldOfView() }, { "half_height", orthoHalf }, { "film", QJsonArray { 36.0, 12.0 } },
            { "view_aspect", 2.0 }, { "margin", 0.02 }, { "focal", shot.getPrimitive("focalLength").floatValue() },
            { "ortho", shot.getPrimitive("orthographicHeight").floatValue() }, { "applied_fov", camera.fieldOfView() },
            { "applied_half_height", CameraDataSynchronizer::orthoHalfHeight(camera) } });
    // Only the height is judged in this pass; the focal length and the angles just complete the
    // record.
    for (const char* key : { "ortho", "roundTripHeight" })
        EXPECT_TRUE(orthographic.value(QLatin1String(key)).toBool()) << key;
    EXPECT_EQ(sync->gate().camera, shot);
}

TEST_F(CameraDataSynchronizerTest, WithoutASelectedCameraNothingIsWrittenAndTheGateHides)
{
    FakeCameraDocument document(ICameraDocument::ReadFromProject);
    auto sync = make(document);
    QSignalSpy updates(sync.get(), &ICameraDataSynchronizer::updateRequested);
    EXPECT_FALSE(sync->hasSelectedCamera());
    const Float3 before = document.defaultCamera().getPrimitive("position").float3Value();
    camera.setPosition(qglviewer::Vec(3.0, 3.0, 3.0));
    EXPECT_EQ(document.defaultCamera().getPrimitive("position").float3Value(), before);

    emit document.selectedCameraChanged(Object());
    // The count also covers the move above, which asked for no redraw without a selected camera.
    EXPECT_EQ(updates.count(), 1) << "a reaction without a camera still asks for a redraw";
    EXPECT_TRUE(sync->gate().camera.isNull());
}

TEST_F(CameraDataSynchronizerTest, ApplyingACameraStoresNothingBackAndABusyCameraIsLeftAlone)
{
    FakeCameraDocument document(ICameraDocument::CreatedEmpty);
    Object shot = document.addSceneCamera("Shot");
    shot.setPrimitive("position", Primitive(Float3(0.f, 1.f, 8.f)));
    // A store writes the orthographic height for a perspective view too, so this odd value would
    // be overwritten by a store that followed the apply.
    shot.setPrimitive("orthographicHeight", Primitive(123.f));
    auto sync = make(document);
    // The spies start after construction and so count only what the selection and the later steps
    // cause.
    QSignalSpy moves(camera.frame(), &qglviewer::Frame::modified);
    QSignalSpy updates(sync.get(), &ICameraDataSynchronizer::updateRequested);
    document.select(shot);
    EXPECT_GE(moves.count(), 1) << "the frame reported the change";
    EXPECT_EQ(updates.count(), 1);
    EXPECT_NEAR(camera.position().z, 8.0, 1e-6);
    EXPECT_EQ(shot.getPrimitive("orthographicHeight").floatValue(), 123.f) << "no store followed the apply";
    // The inverse of the store's formula: a focal length of 50 gives 2 * atan(12 / 50), about
    // 0.471.
    EXPECT_NEAR(camera.fieldOfView(), 2.0 * std::atan(12.0 / 50.0), 1e-6);

    // Set by hand, the property makes the camera look as if it were in the middle of an update.
    shot.setProperty(QStringLiteral("ignoreCameraUpdates"), true, false);
    shot.setPrimitive("position", Primitive(Float3(0.f, 0.f, 20.f)));
    emit document.selectedCameraPropertiesChanged(shot);
    EXPECT_NEAR(camera.position().z, 8.0, 1e-6) << "a busy camera is not applied";
    EXPECT_EQ(updates.count(), 2);
    camera.setPosition(qglviewer::Vec(0.0, 0.0, 2.0));
    EXPECT_EQ(shot.getPrimitive("position").float3Value(), Float3(0.f, 0.f, 20.f)) << "nor stored into";
}

TEST_F(CameraDataSynchronizerTest, TheLoadStateDecidesWhichSideTakesTheOther)
{
    {
        // Each case has its own scope. Both use the fixture's camera, so a first synchronizer
        // still alive would react to the moves of the second case.
        FakeCameraDocument initialised(ICameraDocument::Initialized);
        camera.setPosition(qglviewer::Vec(4.0, 0.0, 0.0));
        auto sync = make(initialised);
        EXPECT_EQ(initialised.defaultCamera().getPrimitive("position").float3Value(), Float3(4.f, 0.f, 0.f))
            << "a new project's default camera takes the framed view";
    }
    {
        FakeCameraDocument read(ICameraDocument::ReadFromProject);
        Object shot = read.addSceneCamera("Shot");
        shot.setPrimitive("position", Primitive(Float3(0.f, -3.f, 0.f)));
        read.select(shot);
        // The view is still at (4, 0, 0) from the first case, so a y of -3 can only come from the
        // document.
        auto sync = make(read);
        EXPECT_NEAR(camera.position().y, -3.0, 1e-6) << "a read project's camera moves the view";
    }
}

TEST_F(CameraDataSynchronizerTest, SwitchingToTheDefaultCameraCopiesTheViewAndSelectsIt)
{
    FakeCameraDocument document(ICameraDocument::CreatedEmpty);
    Object shot = document.addSceneCamera("Shot");
    document.select(shot);
    auto sync = make(document);
    // The move is stored into Shot, which is selected; the default camera gets this position only
    // through the switch.
    camera.setPosition(qglviewer::Vec(0.0, 5.0, 0.5));
    const Float3 view(0.f, 5.f, 0.5f);
    QString previous;
    ASSERT_TRUE(sync->switchToDefaultCamera(&previous));
    EXPECT_EQ(previous, QStringLiteral("Shot"));
    EXPECT_EQ(sync->selectedCamera(), document.defaultCamera());
    EXPECT_EQ(document.defaultCamera().getPrimitive("position").float3Value(), view);
    EXPECT_FALSE(sync->switchToDefaultCamera()) << "already selected";

    sync->selectCamera(QStringLiteral("Shot"));
    EXPECT_EQ(sync->selectedCamera(), shot);
}

TEST_F(CameraDataSynchronizerTest, TheGateTakesItsSettingsOrHidesWithoutThem)
{
    FakeCameraDocument document(ICameraDocument::CreatedEmpty);
    DataContext settings;
    Object root = settings.createObject("ViewerSettingsData");
    Object frame = settings.createObject("SettingsCameraFrame");
    frame.setPrimitive("cameraFrameOpacity", Primitive(0.6f));
    frame.setPrimitive("enableCameraFrame", Primitive(true));
    root.setObject("cameraFrameSettings", frame);
    // The lambda refers to the local root, which is declared earlier and so outlives the
    // synchronizer.
    auto sync = std::make_unique<CameraDataSynchronizer>(&camera, world, &document, [&root] { return root; });
    sync->applyCameraFrameSettings();
    EXPECT_FLOAT_EQ(sync->gate().opacity, 0.6f);
    EXPECT_TRUE(sync->gate().shown);

    // Recording starts only here, so messages from the setup cannot satisfy the search below.
    GlobalRecorder log;
    ScopedMessageHandler messages;
    // This root has no cameraFrameSettings object. Reading through it is a null access, which ends
    // up in the log while the gate goes from shown to hidden.
    sync->updateCameraFrameSettings(settings.createObject("ViewerSettingsData"));
    EXPECT_FALSE(sync->gate().shown);
    bool logged = false;
    for (const Recorded& r : log.recorder->taken())
        logged = logged
            || (r.severity == LogSeverity::DebugError
                && r.message.startsWith(QStringLiteral("\"[DBG ERROR][Camera manipulation]\""))
                && r.message.contains(QStringLiteral("Null object access is invalid.")));
    EXPECT_TRUE(logged);
}

} // namespace
} // namespace Qvx
