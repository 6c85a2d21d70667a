/*
 * Manages the project's scene document: creates it when a project opens, removes it before the
 * project closes, and replaces its mesh when the user picks another one. A re-import runs in two
 * halves: onEditMeshSettings() prepares a pending scene and starts the load, and onMeshLoaded()
 * checks the result and swaps it in or discards it. The pending scene and pending document
 * settings carry the state between them. While a scene is pending, a project lock waits in
 * onProjectLock() behind a message box that the second half dismisses. New scenes are announced
 * through the application state's scene URL.
 */
#include "k7paint/src/MeshImport.h"

#include "archive/src/AbstractArchive.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7paint/src/ProjectSettingsDialog.h"
#include "k7paint/src/SceneDoc.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QVector3D>

namespace Qvx {

namespace {
const QString kChannel = QStringLiteral("Mesh import");

QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::MeshImport", text);
}

detail::OpenFileDialog& openFileDialog()
{
    // Built on first use and then shared: detail::setOpenFileDialog() replaces it for all later
    // calls of selectMeshFile().
    static detail::OpenFileDialog dialog
        = [](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
              return QFileDialog::getOpenFileName(parent, caption, folder, filter);
          };
    return dialog;
}

// Stays until the load ends: neither Escape nor any reject closes it.
class ImportProgressDialog : public QProgressDialog
{
public:
    using QProgressDialog::QProgressDialog;
    // Escape ends in reject() in a QDialog, so an empty override keeps the dialog up.
    void reject() override { }
};

// Refuses the close events of the object it watches.
class ForbidCloseEventFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            // Returning true keeps the event from the box itself. With no buttons either, the box
            // stays until onMeshLoaded() rejects it.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

QWidget* mainWidget()
{
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    // Null without a GUI application; the dialogs then open without a parent.
    return gui ? gui->mainWidget() : nullptr;
}

// Writes the chosen settings to the document through a modifier on the undo stack. An unset option
// leaves the document's value as it is, and without a valid document nothing happens.
void applyDocumentSettings(std::optional<int> normalMapFormat, std::optional<int> tangentSpaceMode)
{
    K7AppState* state = K7AppState::instance();
    DocumentPresenter presenter(state->document());
    if (!presenter.isValid())
        return;
    DataModifier modifier(state->undoStack());
    if (normalMapFormat)
        presenter.setNormalMapSyscoord(*normalMapFormat, &modifier);
    if (tangentSpaceMode)
        presenter.setTangentSpaceMode(*tangentSpaceMode, &modifier);
}

QVector3D toVector3D(const QVariant& value)
{
    // A value that does not convert, such as missing metadata, becomes the zero vector.
    return value.canConvert<QVector3D>() ? value.value<QVector3D>() : QVector3D();
}

void importMeshMaps(K7PaintProject* project, const QList<QUrl>& maps)
{
    for (const QUrl& url : maps) {
        // The name ends at the first dot of the decoded file name: "wood%20dark.normal.png"
        // becomes "wood dark".
        const QString name = QFileInfo(url.path(QUrl::FullyDecoded)).baseName();
        ResourceImage* image = ResourceImage::createFromUrl(name, url, project->resourceContext());
        if (image)
            image->setUsage(AbstractResource::TEXTURE);
        // The image is held by an owner from here on, which then hands it to the project. A map
        // that fails is logged and the loop goes on with the next one.
        Owner<AbstractResource> owner = ownResource<AbstractResource>(image);
        if (owner)
            project->importResource(std::move(owner));
        else
            logError(kChannel, tr("The loading of the mesh map %1 failed!").arg(url.toString()));
    }
}
} // namespace

void detail::setOpenFileDialog(OpenFileDialog dialog)
{
    openFileDialog() = std::move(dialog);
}

struct MeshImport::Impl_
{
    MeshImport* owner = nullptr;
    QAction* configureAction = nullptr; // a child of the owner
    std::unique_ptr<SceneDoc> sceneDocument;
    // The re-import under way: its scene, the busy dialog, the box a save or close waits behind, and the
    // document settings that apply once the scene has replaced the project's.
    Owner<ResourceScene> pendingScene;
    std::unique_ptr<ImportProgressDialog> progressDialog;
    // Guarded because onProjectLock() and onMeshLoaded() both dispose of the box, the latter while
    // the former is still inside exec().
    QPointer<QMessageBox> waitBox;
    // Unset means that the setting is not to be changed.
    std::optional<int> pendingNormalMapFormat;
    std::optional<int> pendingTangentSpaceMode;
};

MeshImport::MeshImport()
    : impl_(std::make_unique<Impl_>())
{
    impl_->owner = this;
    impl_->configureAction = new QAction(tr("Project Configuration..."), this);
    // Stays disabled until onEditedStackChanged() reports a valid stack.
    impl_->configureAction->setEnabled(false);
    impl_->configureAction->setObjectName(QStringLiteral("PROJECT_CONFIGURATION"));
    // The empty URL opens the dialog without a mesh proposed in advance.
    connect(impl_->configureAction, &QAction::triggered, this, [this] { onEditMeshSettings(QUrl()); });
    K7CoreApplication_* core = K7CoreApplication_::instance();
    connect(core, &K7CoreApplication_::projectOpened, this, &MeshImport::onProjectOpened);
    connect(core, &K7CoreApplication_::projectAboutToClose, this, &MeshImport::onProjectAboutToClose);
    connect(core, &K7CoreApplication_::projectAboutToLock, this, &MeshImport::onProjectLock);
    connect(K7AppState::instance(), &K7AppState::editedStackChanged, this, &MeshImport::onEditedStackChanged);
}

MeshImport::~MeshImport()
{
    impl_->pendingScene = Owner<ResourceScene>();
    delete impl_->waitBox.data();
    // The project was given a plain pointer to the document, so it must let go of it before the
    // members are destroyed. If the application or the project is already gone, there is nothing
    // to undo.
    if (impl_->sceneDocument)
        if (K7CoreApplication_* core = K7CoreApplication_::existingInstance())
            if (K7PaintProject* project = core->project())
                project->removeDocument(impl_->sceneDocument.get());
}

QAction* MeshImport::configureAction() const
{
    return impl_->configureAction;
}

SceneDoc* MeshImport::sceneDocument() const
{
    return impl_->sceneDocument.get();
}

void MeshImport::onProjectOpened()
{
    K7CoreApplication_* core = K7CoreApplication_::instance();
    K7PaintProject* project = core->project();
    if (!project)
        return;
    const ProjectSettings settings = *core->projectSettings();
    // A mesh URL that is set but empty counts as no import, and the scene is then looked for in
    // the archive.
    const bool newImport = settings.meshUrl && !settings.meshUrl->isEmpty();
    QUrl source;
    if (newImport) {
        source = *settings.meshUrl;
    } else if (AbstractArchive* archive = project->archive()) {
        // The current entry name wins over the legacy one when the archive holds both.
        if (archive->exists(QUrl(SceneDoc::entryName())))
            source = QUrl(SceneDoc::entryName());
        else if (archive->exists(QUrl(SceneDoc::legacyEntryName())))
            source = QUrl(SceneDoc::legacyEntryName());
    }
    if (settings.meshMaps)
        importMeshMaps(project, *settings.meshMaps);

    // No source, no scene: the document still stands, empty.
    Owner<ResourceScene> scene;
    if (!source.isEmpty())
        scene = ownResource(
            validOrDelete(new ResourceScene(QStringLiteral("imported_scene"), source, project->resourceContext())));
    if (scene) {
        // A new import records its origin and split options as metadata, with unset options taken
        // as false. A scene from the archive is loaded as stored, and none of these values are
        // written over it.
        if (newImport) {
            scene->setMetaData(MetaDataKeys::originUrl(), *settings.meshUrl);
            scene->setMetaData(SceneKeys::splitMaterialsPerUdim(), settings.splitMaterialsPerUDIM.value_or(false));
            scene->setMetaData(SceneKeys::splitMeshesPerUdim(), settings.splitMeshesPerUDIM.value_or(false));
            scene->setMetaData(SceneKeys::importCameras(), settings.importCameras.value_or(false));
        } else {
            scene->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
        }
    }
    // Read before the scene is moved into the document, after which this pointer is empty.
    const QString sceneUrl = scene ? scene->resourceUrl().absolute().toString() : QString();
    auto document = std::make_unique<SceneDoc>(std::move(scene));
    if (newImport)
        document->setState(SceneDoc::NewOrReplaced);
    // The earlier document leaves the project first, because the assignment below destroys it.
    if (impl_->sceneDocument)
        project->removeDocument(impl_->sceneDocument.get());
    impl_->sceneDocument = std::move(document);
    project->addDocument(impl_->sceneDocument.get());
    // Announced last, once the document is part of the project, so that listeners can find it
    // there.
    K7AppState::instance()->setSceneUrl(sceneUrl);
}

void MeshImport::onProjectAboutToClose()
{
    // Emptied before the document is destroyed, so listeners hear of the change while the scene
    // still exists. This happens even when there is no scene document.
    K7AppState::instance()->setSceneUrl(QString());
    if (!impl_->sceneDocument)
        return;
    if (K7PaintProject* project = K7CoreApplication_::instance()->project())
        project->removeDocument(impl_->sceneDocument.get());
    impl_->sceneDocument.reset();
}

void MeshImport::onEditedStackChanged(const Object& stack)
{
    impl_->configureAction->setEnabled(stack.isValid());
}

// Runs the project settings dialog and applies its result. With a new mesh, a pending scene is set
// up and loaded, and the document settings wait for onMeshLoaded(). Without one, or when the scene
// cannot be created, the settings are applied at once. Cancelling changes nothing.
void MeshImport::onEditMeshSettings(const QUrl& meshUrl)
{
    K7PaintProject* project = K7CoreApplication_::instance()->project();
    if (!project)
        return;
    DocumentPresenter presenter(K7AppState::instance()->document());
    ResourceScene* old = impl_->sceneDocument ? impl_->sceneDocument->scene() : nullptr;
    // The dialog is told that strokes can be kept only when the old scene has both its centre and
    // its radius from before normalization, as both are copied to the new scene below.
    const bool preserve = old && old->hasMetaData(SceneKeys::preNormalizationCenter())
        && old->hasMetaData(SceneKeys::preNormalizationRadius());
    const bool splitMaterials = old && old->metaData(SceneKeys::splitMaterialsPerUdim()).toBool();
    const bool splitMeshes = old && old->metaData(SceneKeys::splitMeshesPerUdim()).toBool();
    // The camera module is not there yet: no scene has cameras to keep.
    const bool cameras = false;
    const QUrl current = old ? old->resourceUrl().toArchiveUrl() : QUrl();
    const QUrl projectUrl = project->archive() ? project->archive()->url() : QUrl();
    ProjectSettingsDialog dialog(current, meshUrl, presenter.normalMapSyscoord(), presenter.tangentSpaceMode(),
        projectUrl, preserve, splitMaterials, splitMeshes, cameras, mainWidget());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ProjectSettingsDialog::Result result = dialog.result();
    bool started = false;
    if (result.newMeshUrl) {
        const QString name = old ? nextSceneName(old->name()) : QStringLiteral("imported_scene");
        // A scene still pending from an earlier re-import is released here.
        impl_->pendingScene = ownScene(name, *result.newMeshUrl);
        if (ResourceScene* scene = impl_->pendingScene.get()) {
            scene->setMetaData(MetaDataKeys::originUrl(), *result.newMeshUrl);
            // The range 0 to 0 gives a busy indicator without a percentage, and the empty label,
            // like the null button below, leaves no way to cancel.
            impl_->progressDialog = std::make_unique<ImportProgressDialog>(
                QCoreApplication::translate("QProgressDialog", "Import ..."), QString(), 0, 0, mainWidget());
            impl_->progressDialog->setCancelButton(nullptr);
            impl_->progressDialog->setWindowFlags(impl_->progressDialog->windowFlags() & ~Qt::WindowCloseButtonHint);
            impl_->progressDialog->setWindowModality(Qt::ApplicationModal);
            // In milliseconds: a load that ends within a second need not flash a dialog.
            impl_->progressDialog->setMinimumDuration(1000);
            impl_->progressDialog->setLabelText(tr("Loading ..."));
            impl_->progressDialog->setValue(0);
            // Passed to the new scene in both modes, so it knows the old material ids; empty when
            // there was no scene.
            const QHash<QByteArray, uint64_t> uids = old ? old->materialUidMap() : QHash<QByteArray, uint64_t>();
            if (result.preserveStrokes && old) {
                scene->setLoadOptions(ResourceScene::REPLACE_KEEPING_STROKES, 0, uids);
                scene->setMetaData(SceneKeys::preNormalizationCenter(),
                    toVector3D(old->metaData(SceneKeys::preNormalizationCenter())));
                scene->setMetaData(
                    SceneKeys::preNormalizationRadius(), old->metaData(SceneKeys::preNormalizationRadius()).toFloat());
                // The old scene is in use, so its bounds are read under a read lock. The lock is
                // dropped before the new scene is written to, as the copies are enough from there
                // on.
                ResourceLockGuard lock(ResourceLockGuard::Read, old);
                const QVector3D center = old->boundingBoxCenter();
                const float radius = old->boundingRadius();
                lock.unlock();
                scene->setMetaData(SceneKeys::oldSceneCenter(), center);
                scene->setMetaData(SceneKeys::oldSceneRadius(), radius);
            } else {
                scene->setLoadOptions(ResourceScene::IMPORT_NORMALIZED, 0, uids);
            }
            scene->setMetaData(SceneKeys::splitMaterialsPerUdim(), result.splitMaterialsPerUDIM);
            scene->setMetaData(SceneKeys::splitMeshesPerUdim(), result.splitMeshesPerUDIM);
            scene->setMetaData(SceneKeys::importCameras(), result.importCameras);
            started = true;
        }
    }
    // No load means no call of onMeshLoaded(), so the settings must be applied here or they would
    // be lost.
    if (!started) {
        applyDocumentSettings(result.normalMapFormat, result.tangentSpaceMode);
        return;
    }
    // Kept before the load is asked for: a loader on this thread answers before loadAsync returns.
    impl_->pendingNormalMapFormat = result.normalMapFormat;
    impl_->pendingTangentSpaceMode = result.tangentSpaceMode;
    // The slot is given as text, so the compiler does not notice if onMeshLoaded() is renamed.
    impl_->pendingScene->loadAsync(this, SLOT(onMeshLoaded()));
}

// Finishes a re-import. A valid scene replaces the document's and is announced, and a refused one
// leaves the old scene in place. Either way the pending state is cleared, the progress dialog goes
// and a waiting box is released.
void MeshImport::onMeshLoaded()
{
    // A call left queued by a re-import that another one replaced finds a scene still loading, or none.
    ResourceScene* incoming = impl_->pendingScene.get();
    if (!incoming || !incoming->isLoaded())
        return;
    K7PaintProject* project = K7CoreApplication_::instance()->project();
    QString error;
    bool valid = false;
    {
        // Only for the check: listeners of the scene URL lock the new scene themselves once it is published.
        ResourceLockGuard lock(ResourceLockGuard::Read, incoming);
        // The project may have closed during the load, so the meshes are checked only if there is
        // still a project and a document to receive them.
        valid = project && impl_->sceneDocument && incoming->validateMeshes(&error);
    }
    if (!error.isEmpty())
        logError(kChannel, error);
    if (!valid) {
        logError(kChannel, tr("File import failed, reverting back to previous one"));
    } else {
        incoming->setContext(project->resourceContext());
        // The move empties the pending scene, so the branch for refused scenes below is skipped.
        // "incoming" stays usable because the document now holds that same scene, and "old" keeps
        // the previous one alive until the new URL has been announced.
        Owner<ResourceScene> old = impl_->sceneDocument->replaceScene(std::move(impl_->pendingScene));
        impl_->sceneDocument->setState(SceneDoc::NewOrReplaced);
        K7AppState* state = K7AppState::instance();
        if (impl_->pendingNormalMapFormat || impl_->pendingTangentSpaceMode) {
            // Emptying the URL first makes the settings change while no scene is announced;
            // listeners then get the new scene with the settings already in place.
            state->setSceneUrl(QString());
            applyDocumentSettings(impl_->pendingNormalMapFormat, impl_->pendingTangentSpaceMode);
        }
        state->setSceneUrl(incoming->resourceUrl().absolute().toString());
        // Listeners moved to the new scene above; the old one goes once nobody holds it.
        old = Owner<ResourceScene>();
    }
    // A refused scene goes once this call has returned: a loader running on this thread still holds it while
    // it tells of the load, and a release waits for every holder.
    if (impl_->pendingScene) {
        // The move empties the pending scene at once, so onProjectLock() no longer waits for it,
        // although the scene itself lives until the timer fires. The shared holder lets the lambda
        // be copied while the scene keeps a single owner.
        auto refused = std::make_shared<Owner<ResourceScene>>(std::move(impl_->pendingScene));
        QTimer::singleShot(0, this, [refused] { *refused = Owner<ResourceScene>(); });
    }
    // Cleared after a failure too, so that a later re-import does not inherit them.
    impl_->pendingNormalMapFormat.reset();
    impl_->pendingTangentSpaceMode.reset();
    if (impl_->progressDialog) {
        impl_->progressDialog->close();
        // close() goes through reject(), which does nothing in this dialog, so destroying it is
        // what takes it off the screen.
        impl_->progressDialog.reset();
    }
    if (impl_->waitBox) {
        // Ends the exec() in onProjectLock(), which is still on the call stack if the box is open.
        impl_->waitBox->reject();
        // Deleted once its modal run in onProjectLock has returned.
        impl_->waitBox->deleteLater();
        // Tells onProjectLock() that the box has been dealt with, so it does not delete it a
        // second time.
        impl_->waitBox = nullptr;
    }
}

void MeshImport::onProjectLock()
{
    if (!impl_->pendingScene)
        return;
    delete impl_->waitBox.data();
    auto* box = new QMessageBox(mainWidget());
    impl_->waitBox = box;
    box->setObjectName(QStringLiteral("k7paint_mesh_import_watcher_message_box"));
    box->installEventFilter(new ForbidCloseEventFilter(box));
    box->setStandardButtons(QMessageBox::NoButton);
    box->setText(tr("File import not complete"));
    box->setInformativeText(tr("Please wait"));
    // Runs a nested event loop, so the end of the load can still be delivered while the lock is
    // held up here.
    box->exec();
    // Still set only if exec() ended without onMeshLoaded(), in which case the box is deleted
    // here.
    if (impl_->waitBox)
        delete impl_->waitBox.data();
    impl_->waitBox = nullptr;
}

// Raises the number at the end of a name, or appends "_2" if there is none: "rock" becomes
// "rock_2", then "rock_3". Leading zeros and trailing spaces are lost, so "part007 " becomes
// "part8".
QString nextSceneName(const QString& name)
{
    static const QRegularExpression number(QStringLiteral("\\d+\\s*$"));
    const QRegularExpressionMatch match = number.match(name);
    if (!match.hasMatch())
        return name + QStringLiteral("_2");
    QString next = name;
    return next.replace(
        match.capturedStart(), match.capturedLength(), QString::number(match.captured().trimmed().toLongLong() + 1));
}

QString selectMeshFile(QWidget* parent, const QString& startPath)
{
    const QString key = QStringLiteral("resource_import/files_location");
    QSettings settings;
    QString folder = startPath;
    // Without a start path, the folder of the last chosen mesh is used, or the documents folder if
    // none was stored.
    if (folder.isEmpty())
        folder = settings.value(key, QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0))
                     .toString();
    const QString chosen = openFileDialog()(parent, tr("Open File"), folder, meshFileDialogFilter());
    // A cancelled dialog returns an empty string and keeps the stored folder. Choosing
    // "/a/b/rock.obj" stores "/a/b", also when a start path was given.
    if (!chosen.isEmpty())
        settings.setValue(key, QFileInfo(chosen).absolutePath());
    return chosen;
}

} // namespace Qvx
