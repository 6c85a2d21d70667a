/*
 * Stores the project's scene as one archive entry and tells whether it needs saving. save() leaves
 * the state alone; markSaved() then points the scene's URL into the archive and sets the state to
 * Saved. replaceScene() does not touch the state either, so a change of state needs its own
 * setState() call.
 */
#include "k7paint/src/SceneDoc.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"

#include <QCoreApplication>
#include <QUrl>

namespace Qvx {

const QString& SceneDoc::entryName()
{
    static const QString name = QStringLiteral("paint/scene.assbin");
    return name;
}

const QString& SceneDoc::legacyEntryName()
{
    static const QString name = QStringLiteral("paint/scene.dae");
    return name;
}

SceneDoc::SceneDoc(Owner<ResourceScene> scene)
    : scene_(std::move(scene))
{
}

SceneDoc::~SceneDoc() = default;

QString SceneDoc::documentName() const
{
    return QCoreApplication::translate("SceneDoc", "3D scene");
}

ResourceScene* SceneDoc::scene() const
{
    return scene_.get();
}

int SceneDoc::isModified() const
{
    // A scene that is absent or not loaded counts as unmodified whatever the state. One loaded
    // from the project counts as modified only once material uids were added to it.
    if (!scene_ || !scene_->isLoaded())
        return NotModified;
    switch (state_) {
    case NewOrReplaced:
        return Modified;
    case LoadedFromProject:
        return scene_->materialUidsAdded() ? Modified : NotModified;
    default:
        return NotModified;
    }
}

void SceneDoc::save(const AbstractArchive* source, AbstractArchive* destination)
{
    if (!scene_) {
        // Nothing to write of our own: keep the scene the project already stores.
        if (!source || !source->exists(QUrl(entryName())))
            return;
        ProjectEntry from = openEntry(source, entryName());
        // The entry is copied whole through memory, and the commit comes after the write.
        ProjectEntry to = createEntry(destination, entryName());
        to->write(from->readAll());
        to.commit();
        return;
    }
    const ResourceUrl target(destination->absoluteUrl(QUrl(entryName())), scene_->context());
    scene_->saveAs(target, ResourceSaveOptions());
}

void SceneDoc::markSaved(AbstractArchive* archive)
{
    if (scene_) {
        findEntry(archive, entryName());
        scene_->relocateTo(ResourceUrl(archive->absoluteUrl(QUrl(entryName())), scene_->context()));
    }
    state_ = Saved;
}

Owner<ResourceScene> SceneDoc::replaceScene(Owner<ResourceScene> scene)
{
    // After the swap the parameter holds the former scene, possibly null, and hands it to the
    // caller.
    scene_.swap(scene);
    return scene;
}

} // namespace Qvx
