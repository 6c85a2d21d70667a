// The camera plug-in: the signals of opening a document, of a batch of selections, of edits to the selected and
// to another camera, and of closing; the modified state of scene cameras against a fresh import of the mesh
// scene; the selected camera handed to the post effects.

#include "archive/src/FileSystemArchive.h"
#include "camera/src/CameraPlugin_.h"
#include "camera/src/CameraSettingsData.h"
#include "camera/src/SceneCameraImport.h"
#include "data/src/DataContext.h"
#include "datautils/src/DataModifier.h"
#include "posteffects/src/PostEffectsManager_.h"
#include "posteffects/src/PostEffectsPlugin.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"

#include <QMetaMethod>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Qvx {
namespace {

// Every signal of the plug-in, in the order it fired.
struct SignalLog
{
    // The lambdas capture `this` without a context object, so the log must stay at its address
    // while the plug-in can still emit.
    explicit SignalLog(CameraPlugin_& plugin)
    {
        QObject::connect(&plugin, &CameraPlugin_::selectedCameraChanged, [this](const Object& c) {
            names.push_back("selectedCameraChanged");
            cameras.push_back(c);
        });
        QObject::connect(&plugin, &CameraPlugin_::selectedCameraPropertiesChanged, [this](const Object& c) {
            names.push_back("selectedCameraPropertiesChanged");
            cameras.push_back(c);
        });
        QObject::connect(&plugin, &CameraPlugin_::cameraPropertiesChanged, [this](const Object& c) {
            names.push_back("cameraPropertiesChanged");
            cameras.push_back(c);
        });
        QObject::connect(&plugin, &CameraPlugin_::camerasListChanged, [this] {
            names.push_back("camerasListChanged");
            // A null placeholder keeps both vectors aligned, so cameras[i] belongs to names[i].
            cameras.push_back(Object());
        });
    }
    // Returns the names gathered since the last call and empties both lists, so each check covers
    // one step. Checks on `cameras` therefore have to come before this call.
    std::vector<std::string> take()
    {
        cameras.clear();
        return std::exchange(names, {});
    }
    std::vector<std::string> names;
    std::vector<Object> cameras;
};

// A camera that lacks the property counts as unmodified, because of the false default; the test
// that needs to know the property is absent asks hasProperty() instead.
bool modified(const Object& camera)
{
    return camera.property(QStringLiteral("CameraModifiedState"), false).toBool();
}

// Pins the order as well as the signatures: the index of a method in the meta-object follows from
// its declaration, with signals placed before slots.
TEST(CameraPluginTest, TheSignalsAreDeclaredInOrder)
{
    const QMetaObject& meta = CameraPlugin_::staticMetaObject;
    // Skips the methods inherited from the base classes, so index 0 is the plug-in's own first
    // signal.
    const int first = meta.methodOffset();
    const char* expected[] = { "selectedCameraChanged(Qvx::Object)", "selectedCameraPropertiesChanged(Qvx::Object)",
        "cameraPropertiesChanged(Qvx::Object)", "camerasListChanged()", "onProjectAboutToClose()" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(meta.method(first + i).methodSignature().toStdString(), expected[i]) << i;
    EXPECT_EQ(meta.method(first + 3).methodType(), QMetaMethod::Signal);
    EXPECT_EQ(meta.method(first + 4).methodType(), QMetaMethod::Slot);
}

// Walks one plug-in through its life without a project: creation, adding cameras, selecting,
// editing and closing. Each step builds on the state left by the one before, so the steps can't be
// reordered.
TEST(CameraPluginTest, EachChangeFiresItsSignalsAndThePostEffectsFollowTheSelection)
{
    // Created ahead of the camera plug-in so that the manager instance exists when the first
    // selection is passed on.
    PostEffectsPlugin postEffects;
    ASSERT_NE(PostEffectsManager_::instance(), nullptr);
    PostEffectsManager_& manager = *PostEffectsManager_::instance();
    // Guards against an instance left over from another test, which would make the identity check
    // after construction meaningless.
    ASSERT_EQ(CameraPlugin_::instance(), nullptr);
    CameraPlugin_ plugin;
    ASSERT_EQ(CameraPlugin_::instance(), &plugin);
    EXPECT_TRUE(plugin.rootObject().isNull());
    EXPECT_TRUE(plugin.selectedCamera().isNull());
    EXPECT_EQ(plugin.documentState(), CameraSettingsDocument::State::None);
    SignalLog log(plugin);

    plugin.createDocument();
    Object own = plugin.defaultCamera();
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(plugin.documentState(), CameraSettingsDocument::State::Default);
    // The exact sequence is fixed here: the list is announced twice, and the selection follows
    // once the list is known.
    EXPECT_EQ(
        log.take(), (std::vector<std::string> { "camerasListChanged", "camerasListChanged", "selectedCameraChanged" }));
    EXPECT_EQ(plugin.selectedCamera().uid(), own.uid());
    EXPECT_EQ(manager.camera().uid(), own.uid());

    // Two scene cameras, added in one batch: one refresh.
    Object root = plugin.rootObject();
    // Created in the root's context but not yet part of the list; adding it below is what causes
    // the signal.
    Object left = root.context()->createObject("CameraTransformationData");
    left.setPrimitive("label", Primitive(PaintData::ByteArray("Left")));
    Object right = root.context()->createObject("CameraTransformationData");
    right.setPrimitive("label", Primitive(PaintData::ByteArray("Right")));
    {
        DataModifier modifier;
        modifier.startMacro(QString());
        modifier.addObject(root, QStringLiteral("sceneCameras"), -1, left);
        modifier.addObject(root, QStringLiteral("sceneCameras"), -1, right);
        modifier.endMacro();
    }
    // Two additions give one signal because the commands take effect together when the macro
    // closes.
    EXPECT_EQ(log.take(), (std::vector<std::string> { "camerasListChanged" }));
    EXPECT_FALSE(modified(left));

    // Selections in one batch: one signal, with the last.
    {
        DataModifier modifier;
        modifier.startMacro(QString());
        modifier.setObject(root, QStringLiteral("selectedCamera"), left);
        modifier.setObject(root, QStringLiteral("selectedCamera"), right);
        modifier.endMacro();
    }
    // Checks the names without take(), as the camera that came with the signal is still needed on
    // the next line.
    ASSERT_EQ(log.names, (std::vector<std::string> { "selectedCameraChanged" }));
    EXPECT_EQ(log.cameras[0].uid(), right.uid());
    EXPECT_EQ(manager.camera().uid(), right.uid());
    log.take();

    // An edit of the selected camera, then of another one.
    right.setPrimitive("aperture", Primitive(0.5f));
    // For the selected camera the specific signal comes before the general one.
    ASSERT_EQ(log.names, (std::vector<std::string> { "selectedCameraPropertiesChanged", "cameraPropertiesChanged" }));
    EXPECT_EQ(log.cameras[0].uid(), right.uid());
    log.take();
    EXPECT_TRUE(modified(right)); // no mesh scene: edited since the refresh
    // Right is still selected, so an edit of the default camera fires the general signal alone.
    own.setPrimitive("focusDistance", Primitive(4.f));
    ASSERT_EQ(log.names, (std::vector<std::string> { "cameraPropertiesChanged" }));
    EXPECT_EQ(log.cameras[0].uid(), own.uid());
    // The default camera doesn't carry the property at all, in line with the list model, which
    // leaves row 0 unmarked.
    EXPECT_FALSE(own.hasProperty(QStringLiteral("CameraModifiedState")));
    log.take();

    plugin.onProjectAboutToClose();
    // Closing announces the emptied list first and the lost selection second; afterwards the post
    // effects hold no camera either.
    EXPECT_EQ(log.take(), (std::vector<std::string> { "camerasListChanged", "selectedCameraChanged" }));
    EXPECT_TRUE(plugin.rootObject().isNull());
    EXPECT_TRUE(manager.camera().isNull());
    EXPECT_EQ(plugin.documentState(), CameraSettingsDocument::State::None);
}

// Shows that with a mesh scene the modified state is a comparison of values, not a record that an
// edit took place.
TEST(CameraPluginTest, ASceneCameraIsModifiedExactlyWhenItDiffersFromAFreshImport)
{
    QTemporaryDir directory;
    QProcess python;
    // The script writes the glTF scene into the temporary directory, so the test needs a Python
    // interpreter at this path.
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(CAMERA_SCENE_SCRIPT), directory.path() });
    // Waits up to 30 seconds; a process that did not start also fails here, before its exit code
    // is read.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0);
    FileSystemArchive folder(QUrl::fromLocalFile(directory.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    ResourcesManager_ registry;
    Owner<ResourceScene> scene
        = ownScene(QStringLiteral("cameras"), QUrl::fromLocalFile(directory.filePath("cameras.gltf")));
    scene->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
    // Held to the end of the test, because importSceneCamera() expects its caller to keep the
    // scene locked and loaded.
    ResourceLockGuard held(ResourceLockGuard::Read, scene.get());
    // Checked because importSceneCameras() does not load a scene: with none loaded it would change
    // nothing and the list would stay empty.
    ASSERT_NE(scene->scene(), nullptr);

    CameraPlugin_ plugin;
    // Set before the document is created, so the plug-in can reach the mesh from its first
    // refresh.
    plugin.setSceneLookup([&scene] { return scene.get(); });
    plugin.createDocument();
    importSceneCameras(plugin.rootObject(), scene.get());
    Object left = plugin.rootObject().getObjectAt("sceneCameras", 0);
    ASSERT_EQ(left.getByteArray("label"), "Left");
    EXPECT_FALSE(modified(left));

    // Copied by value before the edit, so the imported position can be put back bit for bit.
    const PaintData::Float3 position = left.as<CameraTransformationData>()->position;
    left.setPrimitive("position", Primitive(PaintData::Float3(0.f, 9.f, 0.f)));
    EXPECT_TRUE(modified(left));
    // Another edit, yet the flag clears, which a plain "was edited" marker would not do.
    left.setPrimitive("position", Primitive(position));
    EXPECT_FALSE(modified(left)); // set back: what the mesh says again

    // True because the mesh has a camera named Left. Refilling both parts must reproduce what the
    // comparison expects, so the camera stays unmodified.
    EXPECT_TRUE(importSceneCamera(left, scene.get(), ImportTransform | ImportLens));
    EXPECT_FALSE(modified(left));
}

} // namespace
} // namespace Qvx
