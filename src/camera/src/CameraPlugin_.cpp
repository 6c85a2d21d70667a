/*
 * Keeps the open project's camera document and turns changes in its data into signals and
 * post-effects updates. createDocument builds the document first and then the watchers on it;
 * refreshSceneCameras rebuilds the per-camera watchers together with a reference hash for each
 * camera. When a camera changes, its current hash is compared with that reference to set the
 * modified flag. Wherever the document is replaced or dropped, its watchers are released first.
 */
#include "camera/src/CameraPlugin_.h"

#include "camera/src/CameraSettingsData.h"
#include "camera/src/CamerasModel.h"
#include "camera/src/SceneCameraImport.h"
#include "data/src/DataContext.h"
#include "data/src/HashVisitor.h"
#include "datautils/src/ObjectMemberWatcher.h"
#include "datautils/src/ObjectWatcher.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "posteffects/src/PostEffectsManager_.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"

#include <QHash>
#include <vector>

namespace Qvx {

namespace {

CameraPlugin_* g_instance = nullptr;

// CameraPresenter reads the flag under the same string, so the two must change together.
const char* const kModifiedState = "CameraModifiedState";

// The uid is left out because a freshly imported scratch camera is a different object; with it,
// equal cameras would never hash alike.
uint64_t cameraHash(const Object& camera)
{
    return contentHash(camera, QStringList { QStringLiteral("*/uid") }, 1);
}

void sendToPostEffects(const Object& camera)
{
    if (PostEffectsManager_* manager = PostEffectsManager_::instance())
        manager->setCamera(camera);
}

} // namespace

// The document is declared first, so implicit destruction, which runs in reverse order, also
// releases it after the watchers.
struct CameraPlugin_::Impl_
{
    std::unique_ptr<CameraSettingsDocument> document;
    std::unique_ptr<ObjectMemberWatcher> selectedWatcher;
    std::unique_ptr<ObjectMemberWatcher> sceneCamerasWatcher;
    // Keyed by camera uid. The value is the hash at which the camera counts as unmodified; the
    // default camera has no entry.
    QHash<uint64_t, uint64_t> referenceHashes;
    std::unique_ptr<ObjectWatcher> defaultWatcher;
    std::vector<std::unique_ptr<ObjectWatcher>> sceneWatchers;
    std::function<ResourceScene*()> sceneLookup;
    std::unique_ptr<CamerasModel> model;
};

CameraPlugin_::CameraPlugin_()
    : impl_(std::make_unique<Impl_>())
{
    registerCameraClasses();
    if (K7CoreApplication_* core = K7CoreApplication_::instance())
        connect(core, &K7CoreApplication_::projectAboutToClose, this, &CameraPlugin_::onProjectAboutToClose);
    // The first plug-in made becomes the instance; a further one neither replaces it nor, in the
    // destructor, clears it.
    if (!g_instance)
        g_instance = this;
}

CameraPlugin_::~CameraPlugin_()
{
    // Released while instance() still returns this plug-in, so the model's teardown can still
    // reach it.
    impl_->model.reset();
    if (g_instance == this)
        g_instance = nullptr;
    impl_->sceneWatchers.clear();
    impl_->defaultWatcher.reset();
    impl_->sceneCamerasWatcher.reset();
    impl_->selectedWatcher.reset();
    impl_->document.reset();
}

CameraPlugin_* CameraPlugin_::instance()
{
    return g_instance;
}

void CameraPlugin_::createDocument(CameraSettingsDocument::MigrationCallback migrate)
{
    K7CoreApplication_* core = K7CoreApplication_::instance();
    // The old watchers and document go before the new document is made, so no slot runs for the
    // old data during the switch.
    impl_->sceneWatchers.clear();
    impl_->defaultWatcher.reset();
    impl_->sceneCamerasWatcher.reset();
    impl_->selectedWatcher.reset();
    impl_->document.reset();
    impl_->document = std::make_unique<CameraSettingsDocument>(core ? core->project() : nullptr, std::move(migrate));

    const Object root = rootObject();
    impl_->selectedWatcher = std::make_unique<ObjectMemberWatcher>(root, "selectedCamera");
    // The slot looks the camera up again instead of capturing it, so it reports whichever camera
    // is selected at that moment.
    connect(impl_->selectedWatcher.get(), &ObjectMemberWatcher::dataChanged, this, [this] {
        const Object camera = selectedCamera();
        emit selectedCameraChanged(camera);
        sendToPostEffects(camera);
    });
    const Object own = defaultCamera();
    if (!own.isNull()) {
        impl_->defaultWatcher = std::make_unique<ObjectWatcher>(own, true);
        connect(impl_->defaultWatcher.get(), &ObjectWatcher::dataChanged, this,
            [this] { onCameraDataChanged(defaultCamera()); });
    }
    impl_->sceneCamerasWatcher = std::make_unique<ObjectMemberWatcher>(root, "sceneCameras");
    connect(
        impl_->sceneCamerasWatcher.get(), &ObjectMemberWatcher::dataChanged, this, &CameraPlugin_::refreshSceneCameras);
    refreshSceneCameras();

    // The watchers only report later changes, so the initial selection is passed on explicitly,
    // once the scene cameras have their modified flags.
    const Object selected = selectedCamera();
    sendToPostEffects(selected);
    emit camerasListChanged();
    emit selectedCameraChanged(selected);
}

Object CameraPlugin_::rootObject() const
{
    return impl_->document ? impl_->document->dataContext()->root() : Object();
}

Object CameraPlugin_::selectedCamera() const
{
    const Object root = rootObject();
    return root.isValid() ? root.getObject("selectedCamera") : Object();
}

Object CameraPlugin_::defaultCamera() const
{
    const Object root = rootObject();
    return root.isValid() ? root.getObject("defaultCamera") : Object();
}

CameraSettingsDocument::State CameraPlugin_::documentState() const
{
    return impl_->document ? impl_->document->state() : CameraSettingsDocument::State::None;
}

CamerasModel* CameraPlugin_::camerasModel()
{
    if (!impl_->model)
        impl_->model = std::make_unique<CamerasModel>();
    return impl_->model.get();
}

void CameraPlugin_::setSceneLookup(std::function<ResourceScene*()> lookup)
{
    impl_->sceneLookup = std::move(lookup);
}

void CameraPlugin_::refreshSceneCameras()
{
    // Watchers and references are rebuilt together, since the cameras in the array may have been
    // added, removed or replaced. Without a valid root both stay empty and only the signal is
    // sent.
    impl_->sceneWatchers.clear();
    impl_->referenceHashes.clear();
    const Object root = rootObject();
    if (root.isValid()) {
        ResourceScene* scene = impl_->sceneLookup ? impl_->sceneLookup() : nullptr;
        // Declared outside the condition so that the read lock lasts through the loop, where the
        // import reads the scene. It ends with the enclosing block, before camerasListChanged is
        // emitted.
        ResourceLockGuard lock;
        if (scene)
            lock = ResourceLockGuard(ResourceLockGuard::Read, scene);
        const bool loaded = scene && lock.isLocked() && scene->scene();
        const int count = int(root.arraySize("sceneCameras"));
        for (int i = 0; i < count; ++i) {
            Object camera = root.getObjectAt("sceneCameras", i);
            auto watcher = std::make_unique<ObjectWatcher>(camera, true);
            const uint64_t hash = cameraHash(camera);
            // Falls back to the camera's own hash when no scene is loaded or the import fails, so
            // the camera starts as unmodified and only later edits set the flag.
            uint64_t reference = hash;
            if (loaded) {
                // What the camera would be, freshly imported: a scratch camera never put in the tree.
                Object scratch = root.context()->createObject("CameraTransformationData");
                // The label is needed before the import, as scene cameras are matched by name, and
                // it also counts in the hash.
                scratch.setPrimitive("label", camera.getPrimitive("label"));
                if (importSceneCamera(scratch, scene, ImportTransform | ImportLens))
                    reference = cameraHash(scratch);
            }
            impl_->referenceHashes.insert(camera.uid(), reference);
            // The last argument suppresses notification, as the flag is derived from the content
            // and is not an edit.
            camera.setProperty(QString::fromLatin1(kModifiedState), hash != reference, false);
            connect(watcher.get(), &ObjectWatcher::dataChanged, this, [this, camera] { onCameraDataChanged(camera); });
            impl_->sceneWatchers.push_back(std::move(watcher));
        }
    }
    emit camerasListChanged();
}

void CameraPlugin_::onCameraDataChanged(const Object& camera)
{
    if (camera.isNull())
        return;
    const auto reference = impl_->referenceHashes.constFind(camera.uid());
    // Comparing hashes lets the flag clear itself: changing the focal length sets it, and
    // restoring the old value unsets it. A notifying write here would bring the watcher back into
    // this method. The temporary Object is a non-const handle to the same camera.
    if (reference != impl_->referenceHashes.constEnd())
        Object(camera).setProperty(QString::fromLatin1(kModifiedState), cameraHash(camera) != *reference, false);
    if (camera.uid() == selectedCamera().uid())
        emit selectedCameraPropertiesChanged(camera);
    emit cameraPropertiesChanged(camera);
}

void CameraPlugin_::onProjectAboutToClose()
{
    // The watchers go before the context they listen to.
    impl_->selectedWatcher.reset();
    impl_->sceneCamerasWatcher.reset();
    impl_->defaultWatcher.reset();
    impl_->sceneWatchers.clear();
    impl_->document.reset();
    // By now the document is gone, so a listener that calls selectedCamera() or rootObject() from
    // these signals gets null, in line with the null camera sent.
    sendToPostEffects(Object());
    emit camerasListChanged();
    emit selectedCameraChanged(Object());
}

} // namespace Qvx
