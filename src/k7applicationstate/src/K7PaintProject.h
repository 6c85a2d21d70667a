#pragma once

#include "k7applicationstate/src/ProjectSettings.h"
#include "resources/src/Owner.h"
#include "resources/src/WeakRef.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;

namespace Qvx {

class AbstractArchive;
class AbstractResource;
class DataContext;
class IProjectDocument;
class Object;
class ResourceContext;
class ResourcesDoc;

// The archive of a project file: a folder (or a ".toc" file inside one) opens read-only as a folder
// archive; any other path opens as an HDF5 container whose data is read only (saves write a new file).
// Null when the archive cannot be mounted.
std::unique_ptr<AbstractArchive> openArchive(const QString& path);

// The open project: its archive, the lock that keeps other processes from writing its file, its resource
// context and the documents registered by the modules. Never writes into the file it has open: every save
// writes a complete new file beside it and replaces the old one with one rename, keeping the old one under
// a backup name until the new one is open, so that a crash at any moment leaves a whole project file.
//
// Main thread only. The lock file is the only guard against other processes.
class K7PaintProject : public QObject
{
    Q_OBJECT

public:
    struct FromTemplate
    {
    };
    struct NewProject
    {
    };
    struct FromPath
    {
    };

    // The main constructor: over `archive` (may be null; then the project fails to load).
    K7PaintProject(std::unique_ptr<AbstractArchive> archive, ProjectSettings* settings);
    // The template file as a read-only HDF5 container.
    K7PaintProject(const QString& templatePath, ProjectSettings* settings, FromTemplate);
    // An empty in-memory archive with that name, read-only.
    K7PaintProject(const QString& name, ProjectSettings* settings, NewProject);
    // openArchive(path).
    K7PaintProject(const QString& path, ProjectSettings* settings, FromPath);
    ~K7PaintProject() override;

    // Checks every entry of the archive (the damaged ones are then damagedEntries()) and loads the
    // resources; false without an archive. A damaged resources table is not read, and is required.
    bool load();
    AbstractArchive* archive() const;
    ResourceContext* resourceContext() const;
    ResourcesDoc* resourcesDocument() const;
    QString filePath() const;
    QString name() const;
    // The archive is writable and has a local file: the project can be saved in place.
    bool hasFile() const;
    ProjectSettings* settings() const;
    bool modifiedDocuments(QStringList* names) const;

    // The resource the project uses from now on: an identical one (same class, name and version) already
    // in the project, or the new one, then kept by the resources document.
    WeakRef<AbstractResource> importResource(Owner<AbstractResource> owner);
    // Drops the resources no registered data context references; the next save is then a full one.
    void clean();

    void addDocument(IProjectDocument* document);
    void removeDocument(IProjectDocument* document);
    // An entry the project cannot open without, found damaged while it loaded (a checksum that does not
    // hold): the application refuses a project with any rather than make documents of damaged bytes.
    void markDamagedEntry(const QString& entry);
    QStringList requiredDamagedEntries() const;
    // Every damaged entry known: the required ones and those the archive found when load() checked all of
    // its entries, or when it read them later.
    QStringList damagedEntries() const;
    // When the project holds damaged entries, its file is kept as it is from now on: the archive turns read
    // only and the lock goes, so that saves ask for another file, and a save onto the file is refused with
    // the entries named. True when it holds any.
    bool keepDamagedFile();
    // Why load() failed, in the user's words ("not a project file", "the file is cut short", ...).
    QString loadFailure() const;
    // What the last failed save named as its cause; empty after a save that succeeded.
    QString lastSaveError() const;
    void registerDataContext(DataContext* context);
    // A document forgets its context before deleting it, so that no later clean walks a deleted tree.
    void unregisterDataContext(DataContext* context);
    QList<DataContext*> dataContexts() const;
    QList<IProjectDocument*> documents() const;
    bool forceFullSave() const;
    void setForceFullSave(bool force);

    // Save modes: 0 incremental, 1 full.
    bool save(const QString& path, int mode);
    bool saveCopy(const QString& path, int mode);
    bool saveToArchive(std::unique_ptr<AbstractArchive> archive);
    bool saveTemplate(const QString& path, const Object& material);

signals:
    void archiveChanged();
    void projectAboutToSave(QString url);
    void projectSaved();

private:
    // `lock`, when given, is the lock of the archive's file, already held: the project keeps it instead of
    // taking the lock again, so that no other instance can take the file in between.
    void setArchive(std::unique_ptr<AbstractArchive> archive, std::unique_ptr<QLockFile> lock = nullptr);
    // What a save onto the project's own file is refused with when keepDamagedFile() made it read only.
    QString damagedFileRefusal() const;
    void setLastSaveError(const QString& cause);
    // Lets the archive go; gives back its lock, still held, for the caller to keep or drop.
    std::unique_ptr<QLockFile> releaseArchive();
    void saveInPlace(const QString& path, int mode);
    void writeArchive(const QString& target, int mode);
    void saveDocuments(AbstractArchive* archive, int mode);
    void relocateDocuments(std::unique_ptr<AbstractArchive> archive, std::unique_ptr<QLockFile> lock = nullptr);
    void writeTemplate(const QString& path, const Object& material);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

namespace detail {
// The moments of a save at which a test may stop the process, in their order (a Save As onto another file
// releases the archive only once the new file stands under its name).
enum class SaveStep : int
{
    MarkerCreated,
    TemporaryCopied,
    DocumentsWritten,
    ContainerClosed,
    ArchiveReleased,
    BackupLinked,
    Replaced,
    Reopened,
    BackupRemoved,
    Count,
};
// Called at every step of every save of the process; none in normal use.
void setSaveStepHook(std::function<void(SaveStep)> hook);
} // namespace detail

} // namespace Qvx
