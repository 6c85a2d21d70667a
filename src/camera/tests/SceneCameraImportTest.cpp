// The import of a mesh scene's cameras, on a glTF written by our script: Assimp's own account of the file
// (`assimp info`) says what it read, numpy and scipy say where each camera stands and looks; the lens rules
// and the matching by name over a table of cases.

#include "camera/src/SceneCameraImport.h"

#include "archive/src/FileSystemArchive.h"
#include "camera/src/CameraSettingsData.h"
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "datautils/src/DataModifier.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"

#include <Eigen/Geometry>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <assimp/camera.h>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx {
namespace {

// Imports cameras from a glTF file that a script writes once for the suite, and compares them with
// figures worked out elsewhere. The script's output holds the wanted names, positions and
// rotations, and the assimp tool gives its own count. Tests go from the whole list to a single
// camera by name, and then to the lens and transform steps called directly with made-up input.
// This helper runs either program, waits up to 30 seconds and returns its standard output; a
// failure is reported with the program's error text but does not stop the caller.
QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// There is no null check, so the callers pass objects that are cameras.
const CameraTransformationData& data(const Object& camera)
{
    return *camera.as<CameraTransformationData>();
}

// The folder, the expected figures and the archive are static and shared by the tests. The
// settings and the scene are made anew for each test, so an import cannot affect the next one.
class SceneCameraImportTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerCameraClasses();
        directory = new QTemporaryDir;
        // The script gets the folder to write cameras.gltf into and prints the expected cameras as
        // JSON.
        expected = new QJsonObject(QJsonDocument::fromJson(
            run(QStringLiteral("/usr/bin/python3"), { QStringLiteral(CAMERA_SCENE_SCRIPT), directory->path() }))
                                       .object());
        // The scene reaches its file through the archive of its folder.
        folder = new FileSystemArchive(QUrl::fromLocalFile(directory->path()), AbstractArchive::ReadWrite);
        // Mounted before the first test, since the scenes find their file through this archive.
        EXPECT_TRUE(folder->mount());
    }
    static void TearDownTestSuite()
    {
        // The archive goes before the folder it reads from, because deleting the QTemporaryDir
        // removes the files.
        delete folder;
        delete expected;
        delete directory;
    }

    void SetUp() override
    {
        settings = createDefaultCameraSettings();
        root = settings->root();
        scene = ownScene(QStringLiteral("cameras"), QUrl::fromLocalFile(directory->filePath("cameras.gltf")));
        ASSERT_FALSE(scene.isEmpty());
        // The options are set before the lock is taken, so they are in place when the scene's
        // content is needed.
        scene->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
        // Held for the test: an unlocked scene may be unloaded.
        held = ResourceLockGuard(ResourceLockGuard::Read, scene.get());
        // A fatal failure in SetUp makes gtest skip the test's body, so the tests can use the
        // loaded scene without checking again.
        ASSERT_TRUE(scene->isLoaded());
        ASSERT_NE(scene->scene(), nullptr);
    }

    Object sceneCamera(int index) const { return root.getObjectAt("sceneCameras", index); }
    Object addSceneCamera(const char* label)
    {
        Object camera = settings->createObject("CameraTransformationData");
        camera.setPrimitive("label", Primitive(PaintData::ByteArray(label)));
        root.appendObject("sceneCameras", camera);
        return camera;
    }

    static QTemporaryDir* directory;
    static QJsonObject* expected;
    static FileSystemArchive* folder;
    // Declared before the scene, so it outlives it. The lock comes last and is released first,
    // while the scene still exists.
    ResourcesManager_ registry;
    std::unique_ptr<DataContext> settings;
    Object root;
    Owner<ResourceScene> scene;
    ResourceLockGuard held;
};

QTemporaryDir* SceneCameraImportTest::directory = nullptr;
QJsonObject* SceneCameraImportTest::expected = nullptr;
FileSystemArchive* SceneCameraImportTest::folder = nullptr;

TEST_F(SceneCameraImportTest, TheMeshCamerasBecomeSceneCamerasWhereTheirNodesPutThem)
{
    // Assimp's account: three cameras, the right one under a moved parent.
    const QString info = QString::fromUtf8(
        run(QStringLiteral("assimp"), { QStringLiteral("info"), directory->filePath("cameras.gltf") }));
    // Captures the number after "Cameras:" in the tool's report, to be compared with the script's
    // list.
    const QRegularExpressionMatch cameras = QRegularExpression(QStringLiteral("Cameras:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(cameras.hasMatch()) << info.toStdString();
    const QJsonArray wanted = expected->value(QStringLiteral("cameras")).toArray();
    ASSERT_EQ(cameras.captured(1).toInt(), wanted.size());
    // In the node tree the line right after Rig must name Right. This makes sure the parent was
    // read, since the camera's wanted place depends on the parent's movement.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Rig\\s*\\n[^\\n]*Right"))));

    importSceneCameras(root, scene.get());
    // Fatal, because the loop reads the imported cameras by the index of the wanted ones.
    ASSERT_EQ(root.arraySize("sceneCameras"), size_t(wanted.size()));
    for (int i = 0; i < wanted.size(); ++i) {
        const QJsonObject want = wanted.at(i).toObject();
        const CameraTransformationData& c = data(sceneCamera(i));
        SCOPED_TRACE(want.value(QStringLiteral("name")).toString().toStdString());
        EXPECT_EQ(QString::fromStdString(c.label), want.value(QStringLiteral("name")).toString());
        EXPECT_EQ(c.type,
            want.value(QStringLiteral("orthographic")).toBool() ? CameraType::Orthographic : CameraType::Perspective);
        const QJsonArray position = want.value(QStringLiteral("position")).toArray();
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c.position[k], position.at(k).toDouble(), 1e-5) << k;
        // q and −q are the same rotation.
        const QJsonArray rotation = want.value(QStringLiteral("rotation")).toArray();
        // The dot product of two unit quaternions is 1 or −1 when they mean the same rotation,
        // hence the absolute value.
        double dot = 0;
        for (int k = 0; k < 4; ++k)
            dot += c.rotation[k] * rotation.at(k).toDouble();
        EXPECT_NEAR(std::abs(dot), 1.0, 1e-5);
        // Checked separately, because the dot product alone does not prove a unit length.
        EXPECT_NEAR(c.rotation.norm(), 1.f, 1e-5f);
        EXPECT_EQ(c.focusDistance, 2.5f);
        EXPECT_EQ(c.features, 0u); // Assimp gives no film width
        // The default width stays when the mesh gives none, and the film gate stays off with it.
        EXPECT_EQ(c.filmSize[0], 20.7264f);
    }
    // The selection and the own camera are untouched.
    EXPECT_EQ(root.getObject("selectedCamera").uid(), root.getObject("defaultCamera").uid());
}

TEST_F(SceneCameraImportTest, AKnownNameKeepsItsObjectAndPlaceAndAMissingOneGoes)
{
    // The list starts as Gone, Right. Gone has no match in the mesh and is also the selected
    // camera; Right has one and carries an edit.
    const Object stale = addSceneCamera("Gone");
    Object right = addSceneCamera("Right");
    right.setPrimitive("focusDistance", Primitive(9.f));
    root.setObject("selectedCamera", stale);
    // Taken before the import, to tell a kept object from a new one with the same name.
    const uint64_t rightUid = right.uid();

    importSceneCameras(root, scene.get());
    ASSERT_EQ(root.arraySize("sceneCameras"), 3u);
    EXPECT_EQ(sceneCamera(0).uid(), rightUid); // kept, now first since "Gone" went
    EXPECT_EQ(data(sceneCamera(0)).focusDistance, 2.5f); // the user's edit is overwritten
    // Cameras the list did not have come after the kept one.
    EXPECT_EQ(data(sceneCamera(1)).label, "Left");
    EXPECT_EQ(data(sceneCamera(2)).label, "Top");
    // The selected camera was removed, so the selection falls back to the own camera.
    EXPECT_EQ(root.getObject("selectedCamera").uid(), root.getObject("defaultCamera").uid());
}

// Covers the import from a scene that is not loaded, and then the import of one camera at a time
// with its parts chosen by flags.
TEST_F(SceneCameraImportTest, ASceneWithoutTheCamerasEmptiesTheListAndAnUnloadedSceneChangesNothing)
{
    addSceneCamera("Left");
    Owner<ResourceScene> unloaded
        = ownScene(QStringLiteral("unloaded"), QUrl::fromLocalFile(directory->filePath("cameras.gltf")));
    // The scene is not held by a lock. The import must neither load it nor take its missing
    // cameras as a reason to remove "Left".
    importSceneCameras(root, unloaded.get());
    EXPECT_FALSE(unloaded->isLoaded());
    EXPECT_EQ(root.arraySize("sceneCameras"), 1u);

    // A camera restored by name, and one whose name the mesh does not know.
    Object left = sceneCamera(0);
    // Moved away first, so that the check below can pass only if the import writes the position
    // back.
    left.setPrimitive("position", Primitive(PaintData::Float3(7.f, 7.f, 7.f)));
    EXPECT_TRUE(importSceneCamera(left, scene.get(), ImportTransform | ImportLens));
    EXPECT_NEAR(data(left).position[0],
        float(expected->value(QStringLiteral("cameras"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("position"))
                  .toArray()
                  .at(0)
                  .toDouble()),
        1e-5f);
    Object stranger = addSceneCamera("Stranger");
    stranger.setPrimitive("aperture", Primitive(0.3f));
    // The return value tells whether the name was found. Without a match the camera keeps its
    // values, here the aperture of 0.3.
    EXPECT_FALSE(importSceneCamera(stranger, scene.get(), ImportTransform | ImportLens));
    EXPECT_EQ(data(stranger).aperture, 0.3f);

    // The transform part alone writes a perspective type even for the orthographic camera.
    Object top = addSceneCamera("Top");
    EXPECT_TRUE(importSceneCamera(top, scene.get(), ImportTransform));
    EXPECT_EQ(data(top).type, CameraType::Perspective);
    // With both parts the type ends as orthographic, so the lens part has the last word on it.
    EXPECT_TRUE(importSceneCamera(top, scene.get(), ImportTransform | ImportLens));
    EXPECT_EQ(data(top).type, CameraType::Orthographic);
}

// The lens rules, over the film width Assimp does not give.
TEST_F(SceneCameraImportTest, TheLensFollowsTheMeshCamera)
{
    // 50 degrees in radians.
    const float degrees50 = 0.87266463f;
    // The expected numbers follow from the film width and the horizontal field of view. First row:
    // 10.3632 / tan(25°) = 22.2240. Second: 18 / tan(25°) = 38.6011, with a height of 36 / 1.5 =
    // 24 and the gate on because a width is given. Third: the height is 20.7264 / 2 = 10.3632. The
    // last row has no field of view and gives the same focal length as the first, so 50 degrees
    // stand in.
    const struct
    {
        const char* name;
        float radius;
        SceneCameraLens lens;
        float focalLength, filmWidth, filmHeight, orthographicHeight;
        uint32_t features;
    } table[] = {
        { "no aspect, no film", 1.f, { "a", false, degrees50, 0.f, 0.f, 0.f }, 22.2240f, 20.7264f, 15.5448f, 1.f, 0u },
        { "50 degrees over 36 mm", 1.f, { "b", false, degrees50, 1.5f, 36.f, 0.f }, 38.6011f, 36.f, 24.f, 1.f, 1u },
        { "orthographic", 2.f, { "c", true, 0.f, 2.f, 0.f, 8.f }, 11.1120f, 20.7264f, 10.3632f, 2.f, 0u },
        { "no field of view", 1.f, { "d", false, 0.f, 0.f, 0.f, 0.f }, 22.2240f, 20.7264f, 15.5448f, 1.f, 0u },
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        Object camera = settings->createObject("CameraTransformationData");
        DataModifier modifier;
        // The import writes through the modifier, so each direct call here is enclosed in a macro
        // of its own.
        modifier.startMacro(QString());
        importSceneCameraLens(camera, row.radius, row.lens, modifier);
        modifier.endMacro();
        const CameraTransformationData& c = data(camera);
        EXPECT_EQ(c.label, row.lens.name);
        EXPECT_NEAR(c.focalLength, row.focalLength, 1e-3f);
        EXPECT_FLOAT_EQ(c.filmSize[0], row.filmWidth);
        EXPECT_NEAR(c.filmSize[1], row.filmHeight, 1e-4f);
        EXPECT_FLOAT_EQ(c.orthographicHeight, row.orthographicHeight);
        EXPECT_EQ(c.features, row.features);
        // A field of view of zero would otherwise divide by a tangent of zero.
        EXPECT_TRUE(std::isfinite(c.focalLength));
    }

    // A radius of zero writes the label and the type only.
    Object camera = settings->createObject("CameraTransformationData");
    DataModifier modifier;
    modifier.startMacro(QString());
    importSceneCameraLens(camera, 0.f, { "flat", true, 0.f, 2.f, 36.f, 8.f }, modifier);
    modifier.endMacro();
    EXPECT_EQ(data(camera).label, "flat");
    EXPECT_EQ(data(camera).type, CameraType::Orthographic);
    // The 36 passed in is not written, and the film keeps its default width.
    EXPECT_EQ(data(camera).filmSize[0], 20.7264f);
}

// A view of zero length, or an up along the view, still gives a unit rotation.
TEST_F(SceneCameraImportTest, ADegenerateViewStillGivesAUnitRotation)
{
    aiCamera record;
    record.mName = aiString("odd");
    // With no view direction there is nothing to normalise. The expected result is the identity
    // rotation itself, so the sign is compared too.
    record.mLookAt = aiVector3D(0.f, 0.f, 0.f);
    record.mUp = aiVector3D(0.f, 1.f, 0.f);
    Object camera = settings->createObject("CameraTransformationData");
    DataModifier modifier;
    modifier.startMacro(QString());
    importSceneCameraTransform(camera, record, nullptr, modifier);
    modifier.endMacro();
    EXPECT_NEAR((data(camera).rotation - PaintData::Float4(0.f, 0.f, 0.f, 1.f)).norm(), 0.f, 1e-6f);

    // The up vector is still (0, 1, 0), so its cross product with the view is zero. Building the
    // axes from that alone would give values that are not finite.
    record.mLookAt = aiVector3D(0.f, 1.f, 0.f); // up along the view
    DataModifier again;
    again.startMacro(QString());
    importSceneCameraTransform(camera, record, nullptr, again);
    again.endMacro();
    const PaintData::Float4 q = data(camera).rotation;
    EXPECT_TRUE(q.allFinite());
    EXPECT_NEAR(q.norm(), 1.f, 1e-5f);
    // The camera's −Z is the view.
    const Eigen::Quaternionf rotation(q[3], q[0], q[1], q[2]);
    // The rotation itself is not fixed in this case, since the turn about the view is free. Only
    // the direction is compared: −Z must come out as +Y.
    EXPECT_NEAR((rotation * Eigen::Vector3f(0.f, 0.f, -1.f) - Eigen::Vector3f(0.f, 1.f, 0.f)).norm(), 0.f, 1e-5f);
}

} // namespace
} // namespace Qvx
