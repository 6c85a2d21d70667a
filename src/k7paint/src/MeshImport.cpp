#include "k7paint/src/MeshImport.h"

#include "archive/src/AbstractArchive.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7paint/src/SceneDoc.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Qvx {

namespace {
const QString kChannel = QStringLiteral("Mesh import");

QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::MeshImport", text);
}

detail::OpenFileDialog& openFileDialog()
{
    static detail::OpenFileDialog dialog
        = [](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
              return QFileDialog::getOpenFileName(parent, caption, folder, filter);
          };
    return dialog;
}

void importMeshMaps(K7PaintProject* project, const QList<QUrl>& maps)
{
    for (const QUrl& url : maps) {
        const QString name = QFileInfo(url.path(QUrl::FullyDecoded)).baseName();
        ResourceImage* image = ResourceImage::createFromUrl(name, url, project->resourceContext());
        if (image)
            image->setUsage(AbstractResource::TEXTURE);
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
};

MeshImport::MeshImport()
    : impl_(std::make_unique<Impl_>())
{
    impl_->owner = this;
    impl_->configureAction = new QAction(tr("Project Configuration..."), this);
    impl_->configureAction->setEnabled(false);
    K7CoreApplication_* core = K7CoreApplication_::instance();
    connect(core, &K7CoreApplication_::projectOpened, this, &MeshImport::onProjectOpened);
    connect(core, &K7CoreApplication_::projectAboutToClose, this, &MeshImport::onProjectAboutToClose);
    connect(K7AppState::instance(), &K7AppState::editedStackChanged, this, &MeshImport::onEditedStackChanged);
}

MeshImport::~MeshImport()
{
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
    const bool newImport = settings.meshUrl && !settings.meshUrl->isEmpty();
    QUrl source;
    if (newImport) {
        source = *settings.meshUrl;
    } else if (AbstractArchive* archive = project->archive()) {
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
        if (newImport) {
            scene->setMetaData(MetaDataKeys::originUrl(), *settings.meshUrl);
            scene->setMetaData(SceneKeys::splitMaterialsPerUdim(), settings.splitMaterialsPerUDIM.value_or(false));
            scene->setMetaData(SceneKeys::splitMeshesPerUdim(), settings.splitMeshesPerUDIM.value_or(false));
            scene->setMetaData(SceneKeys::importCameras(), settings.importCameras.value_or(false));
        } else {
            scene->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
        }
    }
    const QString sceneUrl = scene ? scene->resourceUrl().absolute().toString() : QString();
    auto document = std::make_unique<SceneDoc>(std::move(scene));
    if (newImport)
        document->setState(SceneDoc::NewOrReplaced);
    if (impl_->sceneDocument)
        project->removeDocument(impl_->sceneDocument.get());
    impl_->sceneDocument = std::move(document);
    project->addDocument(impl_->sceneDocument.get());
    K7AppState::instance()->setSceneUrl(sceneUrl);
}

void MeshImport::onProjectAboutToClose()
{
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

QString meshFileDialogFilter()
{
    return QCoreApplication::translate("Qvx::MeshImport", "Mesh Files (*.fbx *.abc *.obj *.dae *.ply *.gltf)");
}

QString selectMeshFile(QWidget* parent, const QString& startPath)
{
    const QString key = QStringLiteral("resource_import/files_location");
    QSettings settings;
    QString folder = startPath;
    if (folder.isEmpty())
        folder = settings.value(key, QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0))
                     .toString();
    const QString chosen = openFileDialog()(parent, tr("Open File"), folder, meshFileDialogFilter());
    if (!chosen.isEmpty())
        settings.setValue(key, QFileInfo(chosen).absolutePath());
    return chosen;
}

} // namespace Qvx
