/*
 * Carries out the writes of the shelf: new presets and imported resources go into the default
 * shelf, and existing presets are deleted, restored, renamed or updated in place. Most operations
 * follow one path: take a `ShelfLocker`, give up with a log line if the shelf may not be written,
 * then do the file work inside `guarded`, which turns exceptions into log lines. New files go
 * through `saveIntoShelf`, so that the crawler knows them before they exist. Deleted presets wait
 * in `PresetTrash` until they are restored or the agent is destroyed. The shelves themselves live
 * in `Shelves`.
 */
#include "shelfagent/src/ShelfAgent_.h"

#include "archive/src/FileSystemArchive.h"
#include "datapreset/src/DataPreset.h"
#include "log/src/LogManager.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesContainer.h"
#include "shelfagent/src/ResourcesCrawler.h"
#include "shelfagent/src/ShelfConstants.h"
#include "shelfagent/src/ShelfCrawlSupport.h"
#include "shelfagent/src/ShelfLocations.h"
#include "shelfagent/src/ShelfLocker.h"
#include "shelfagent/src/ShelfStorage.h"
#include "shelfagent/src/Shelves.h"
#include "shelfagent/src/StandardFolders.h"
#include "smartmask/src/SmartMask.h"
#include "toolpreset/src/ResourcePreset.h"
#include "utils/src/FilePaths.h"
#include "utils/src/TempDirManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaType>
#include <algorithm>
#include <exception>
#include <functional>
#include <list>

namespace Qvx {

namespace {
// Kept beside the pointer given to `setShelfAgent`, because `instance()` answers the concrete
// class, which offers more than the interface.
ShelfAgent_* g_instance = nullptr;

QString agentText(const char* text)
{
    return QCoreApplication::translate("ShelfAgent_", text);
}

void logFailure(const QString& operation, const QString& reason)
{
    // Both values go in through one `arg` call: with two chained calls, a "%2" inside the
    // operation's text would be replaced by the reason.
    logError(ShelfConstants::kShelfAgentLog, QStringLiteral("%1: %2").arg(operation, reason));
}

// Runs one write; a save error becomes the operation's failure line instead of escaping into the caller (often
// a widget slot). False when it threw.
bool guarded(const QString& operation, const std::function<void()>& write)
{
    // Only errors derived from `std::exception` end here; anything else thrown still reaches the
    // caller.
    try {
        write();
        return true;
    } catch (const std::exception& error) {
        logFailure(operation, QString::fromUtf8(error.what()));
    }
    return false;
}

// Writes the resource to `path` (it moves there); the crawler of its shelf is told first so that its next crawl
// does not register the new file a second time. Throws the save error.
void saveIntoShelf(AbstractResource* resource, const QString& path, ShelfStorage* storage, int flags,
    const QList<QRegularExpression>& excluded = unsavedMetaDataKeys())
{
    if (!storage)
        storage = Shelves::instance()->storageForResource(resource);
    // The mark comes before the write because a crawl may be running: marked afterwards, the file
    // could be listed in between and loaded as a second resource. The seen set compares plain
    // strings, so the path is made absolute first. The mark stays even when the save throws.
    if (storage && storage->crawler())
        storage->crawler()->markSeen(QFileInfo(path).absoluteFilePath());
    resource->saveAndRelocate(ResourceUrl(QUrl::fromLocalFile(path), nullptr), ResourceSaveOptions(flags, excluded));
}

// A folder of the application's temporary root, or of the system's when no root is installed.
std::unique_ptr<QTemporaryDir> temporaryFolder(const QString& name)
{
    // The caller must keep the returned object for as long as it needs the files, since a
    // `QTemporaryDir` deletes its folder when it is destroyed.
    if (std::unique_ptr<QTemporaryDir> folder = createTemporaryDir(name))
        return folder;
    auto folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(name + QStringLiteral("-XXXXXX")));
    return folder->isValid() ? std::move(folder) : nullptr;
}

// Whatever is not a `DataPreset` counts as an export preset and gets the suffix that
// `createExportPreset` writes.
QString presetExtension(const AbstractResource* preset)
{
    if (const auto* data = qobject_cast<const DataPreset*>(preset))
        return data->presetFileType();
    return QStringLiteral("tlexp");
}

QString baseName(const QString& fileName)
{
    // `QFileInfo::baseName` cuts at the first dot, so "soft.tlexp" and "soft.v2.tlexp" both give
    // "soft".
    return QFileInfo(fileName).baseName();
}

// Whether the folder holding `path` finds it under another letter case too.
bool folderIgnoresCase(const QString& path)
{
    const QFileInfo file(path);
    // "Brush.tlexp" is looked up as "BRUSH.TLEXP". A name that is already all capitals is looked
    // up in small letters, as its upper-case form would be the same name and prove nothing.
    const QString swapped
        = file.fileName().toUpper() != file.fileName() ? file.fileName().toUpper() : file.fileName().toLower();
    // A name without letters, such as "123", has no other spelling to try, so the answer is no.
    if (swapped == file.fileName())
        return false;
    return QFileInfo::exists(file.absoluteDir().filePath(swapped));
}

// Renames the preset's file inside its folder; the name becomes the new file's base name. Throws the save
// error after putting the old file back.
void renamePresetFile(AbstractResource* preset, QString name)
{
    sanitizeFileName(name, 2, QStringLiteral("_"));
    // Compared after the clean-up, so a name that ends up empty or equal to the present one causes
    // no write at all.
    if (name.isEmpty() || name == preset->name())
        return;
    const QString oldPath = resourceFilePath(preset);
    const QDir folder = QFileInfo(oldPath).absoluteDir();
    const QString extension = presetExtension(preset);
    ShelfStorage* storage = Shelves::instance()->storageForResource(preset);
    const bool caseOnly = name.compare(preset->name(), Qt::CaseInsensitive) == 0;
    if (caseOnly && folderIgnoresCase(oldPath)) {
        // Brush and brush are one file here: move it aside, then write the new name.
        std::unique_ptr<QTemporaryDir> aside = temporaryFolder(QStringLiteral("shelf-rename"));
        if (!aside || !aside->isValid()) {
            logError(ShelfConstants::kShelfAgentLog, agentText("rename of %1 failed.").arg(preset->name()));
            return;
        }
        const QString copy = aside->filePath(QStringLiteral("dummy"));
        // From here on the copy aside is the preset's file, which makes it possible to remove the
        // old one.
        preset->saveAndRelocate(ResourceUrl(QUrl::fromLocalFile(copy), nullptr), ResourceSaveOptions());
        // Removed before `uniqueFileName` runs: in a folder that ignores case, the old file would
        // also answer for the new spelling, and the wanted name would look taken.
        QFile::remove(oldPath);
        const QString fileName = uniqueFileName(folder, name, extension);
        try {
            saveIntoShelf(preset, folder.filePath(fileName), storage, 0);
        } catch (...) {
            // The copy aside is the only one left: it goes back to the old name before the folder is deleted.
            try {
                saveIntoShelf(preset, oldPath, storage, 0);
            } catch (...) {
            }
            // An error of the second save is dropped in the inner handler, so this rethrows the
            // first one, which tells why the rename failed.
            throw;
        }
        preset->rename(baseName(fileName));
        return;
    }
    // On this path the old file stays until the new one is fully written, so a failure at any
    // point before that leaves the preset's former file on disk.
    const QString fileName = uniqueFileName(folder, name, extension);
    try {
        saveIntoShelf(preset, folder.filePath(fileName), storage, 0);
    } catch (...) {
        // The old file is untouched; the half-made new one goes.
        QFile::remove(folder.filePath(fileName));
        throw;
    }
    // The preset takes its name from the file that was written, not from the request:
    // `uniqueFileName` may have picked another name because the wanted one was taken.
    preset->rename(baseName(fileName));
    // Never a folder: only the file the preset was read from.
    if (QFileInfo(oldPath).isFile())
        QFile::remove(oldPath);
}

// The shelf locker of an existing preset and whether the operation may write it.
bool mayWrite(AbstractResource* preset, const ShelfLocker& locker, const QString& operation)
{
    if (canWriteResource(preset, locker))
        return true;
    locker.logError(operation);
    return false;
}

void removeObsoleteBuiltInCopy()
{
    const QDir user = userShelfLocation();
    const QString copy = user.absoluteFilePath(QStringLiteral("quarvex"));
    // A folder of that name alone is not enough. Without its VERSION.txt it may be a folder the
    // user made, and it is left alone, because the removal below takes everything inside.
    if (!QDir(copy).exists() || !QFileInfo::exists(QDir(copy).absoluteFilePath(QStringLiteral("VERSION.txt"))))
        return;
    if (removeAll(copy))
        logInfo(ShelfConstants::kShelfAgentLog, agentText("Old Quarvex shelf successfully removed"));
    else
        logInfo(
            ShelfConstants::kShelfAgentLog, agentText("Failed to remove old Quarvex shelf located at: %1").arg(copy));
}
} // namespace

// A deleted preset's file, kept in a temporary folder of its own until it is restored or the agent goes.
struct TrashEntry
{
    // Used for comparison only and never dereferenced, so an entry does not depend on the preset
    // being alive.
    const AbstractResource* preset = nullptr;
    // Owns the file: destroying the entry deletes the folder and the preset's file in it.
    std::unique_ptr<QTemporaryDir> folder;
    // The name at the time of deletion. `path()` is built from it, so the file is still found if
    // the preset's own name changes.
    QString name;
    QString formerPath;

    QString path() const
    {
        // With the folder "/s/.shelf-trash-a1", the name "soft" and the former path
        // "/s/brushes/soft.tlexp", this gives "/s/.shelf-trash-a1/soft.tlexp".
        return QDir::cleanPath(
            folder->path() + QLatin1Char('/') + name + QLatin1Char('.') + QFileInfo(formerPath).suffix());
    }
};

// The file itself is copied into the trash and back (a fresh copy, never the inode the preset's archive still
// has open, which the archive library refuses to open twice), then the source is removed. The preset keeps its
// context and stays registered meanwhile.
class PresetTrash
{
public:
    bool contains(const AbstractResource* preset) const
    {
        return std::any_of(
            entries_.begin(), entries_.end(), [preset](const TrashEntry& entry) { return entry.preset == preset; });
    }

    bool moveToTrash(AbstractResource* preset)
    {
        // A preset has at most one entry. A second deletion would record the trash path as the
        // former path, and a restore would then put the file back into the trash folder.
        if (contains(preset))
            return false;
        // Inside the preset's own shelf, hidden from the crawler: a preset archive is only reopened below an
        // archive that is mounted, and the file never leaves the shelf's file system.
        ShelfStorage* storage = Shelves::instance()->storageForResource(preset);
        const QDir base = storage ? storage->folder() : QFileInfo(resourceFilePath(preset)).absoluteDir();
        auto folder = std::make_unique<QTemporaryDir>(base.filePath(QStringLiteral(".shelf-trash-XXXXXX")));
        if (!folder->isValid())
            return false;
        TrashEntry entry { preset, std::move(folder), preset->name(), resourceFilePath(preset) };
        // A failure here changes nothing for the preset: its file is still in place, and the entry
        // goes out of scope together with its folder and a possibly half-written copy.
        if (entry.formerPath.isEmpty() || !QFile::copy(entry.formerPath, entry.path()))
            return false;
        // The preset follows its file, so that nothing of it stays registered at the former path.
        ResourceLockGuard(ResourceLockGuard::Write, preset).unlock();
        // The order is copy, relocate, remove. If the relocation throws, the file at the former
        // path still exists, and no entry has been stored yet.
        preset->relocateTo(ResourceUrl(QUrl::fromLocalFile(entry.path()), nullptr));
        QFile::remove(entry.formerPath);
        preset->setOutdated(true);
        {
            // Someone may still be using the preset. The deletion does not depend on the unload,
            // so the data is dropped only if the write lock can be had, and is left loaded
            // otherwise.
            ResourceLockGuard guard(ResourceLockGuard::TryWrite, preset, 0);
            if (guard.isLocked())
                preset->unload();
        }
        entries_.push_back(std::move(entry));
        return true;
    }

    // Throws the relocation error after putting the file back into the trash.
    bool restoreFromTrash(AbstractResource* preset)
    {
        for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
            if (entry->preset != preset)
                continue;
            const QFileInfo former(entry->formerPath);
            // The folder may have been removed since the deletion.
            QDir().mkpath(former.absolutePath());
            // Another file may have taken the old name in the meantime. The restored file then
            // gets a free name, and the preset is renamed to match it below.
            const QString fileName = uniqueFileName(former.absoluteDir(), preset->name(), former.suffix());
            const QString target = former.absoluteDir().filePath(fileName);
            if (ShelfStorage* storage = Shelves::instance()->storageForResource(preset); storage && storage->crawler())
                storage->crawler()->markSeen(QFileInfo(target).absoluteFilePath());
            // The preset's archive of its former file is still registered under that path and would be taken for
            // an enclosing archive: it moves through a staging copy first, which replaces that archive.
            const QString staging = former.absoluteDir().filePath(
                uniqueFileName(former.absoluteDir(), preset->name() + QStringLiteral("_restoring"), former.suffix()));
            // Copied rather than moved, so the trash keeps a complete file to fall back on until
            // the last step has succeeded. A preset "soft" passes through "soft_restoring" in its
            // former folder before it becomes "soft" again.
            if (!QFile::copy(entry->path(), staging))
                return false;
            try {
                // Unloaded by the deletion; the relocation rebases the loaded data.
                ResourceLockGuard(ResourceLockGuard::Write, preset).unlock();
                preset->relocateTo(ResourceUrl(QUrl::fromLocalFile(staging), nullptr));
                // A failed copy is thrown like a failed relocation, so that both reach the same
                // clean-up below.
                if (!QFile::copy(staging, target))
                    throw save_resource_error(target.toStdString());
                preset->relocateTo(ResourceUrl(QUrl::fromLocalFile(target), nullptr));
            } catch (...) {
                // The copy in the trash stays the preset's file.
                QFile::remove(staging);
                QFile::remove(target);
                // The entry has not been erased, so a later restore finds it again.
                throw;
            }
            QFile::remove(staging);
            preset->rename(baseName(fileName));
            preset->setOutdated(false);
            // `base()` of a reverse iterator points one element further on, so the next reverse
            // position is needed to name this very entry. Erasing it also deletes the copy in the
            // trash.
            entries_.erase(std::next(entry).base());
            return true;
        }
        return false;
    }

    // Final for the deleted presets: each entry takes its folder and file with it.
    void clear() { entries_.clear(); }

private:
    std::list<TrashEntry> entries_;
};

struct ShelfAgent_::Impl_
{
    // Only the name is kept and the shelf is looked up at each use, because the name may be set
    // before its shelf is added and may outlast the shelf's removal.
    QString defaultShelf;
    PresetTrash trash;

    using Factory = std::function<Owner<AbstractResource>(const QString& name, ResourceContext* context)>;
    AbstractResource* savePresetToShelf(
        const QString& folder, const QString& name, const QString& extension, const Factory& factory);
    bool deletePreset(AbstractResource* preset, const QString& operation);
    bool restorePreset(AbstractResource* preset);
    void renamePreset(AbstractResource* preset, const QString& name, const QString& operation);
};

// Makes a preset with `factory`, writes it into `folder` of the default shelf and registers it
// there. The result is null when there is no default shelf, the shelf is locked, the factory gives
// nothing or the save fails. Ownership goes to the storage, so the caller must not delete the
// returned preset.
AbstractResource* ShelfAgent_::Impl_::savePresetToShelf(
    const QString& folder, const QString& name, const QString& extension, const Factory& factory)
{
    const QString operation = agentText("Preset cannot be saved");
    ShelfStorage* storage = Shelves::instance()->findStorage(defaultShelf);
    if (!storage) {
        logError(
            ShelfConstants::kShelfAgentLog, agentText("Preset cannot be saved: a default shelf must be specified."));
        return nullptr;
    }
    ShelfLocker locker(storage);
    if (!locker.isLocked()) {
        locker.logError(operation);
        return nullptr;
    }
    const QDir target(storage->folder().absoluteFilePath(folder));
    if (!target.exists())
        QDir().mkpath(target.absolutePath());
    // The file name is settled before the preset is made, so that the preset starts out with its
    // file's name. If "new_mask" is taken, both get the name `uniqueFileName` picks instead.
    const QString fileName = uniqueFileName(target, name, extension);
    Owner<AbstractResource> preset = factory(baseName(fileName), storage->rootContext());
    if (!preset)
        return nullptr;
    AbstractResource* made = preset.get();
    // Saved before it is registered, so a failed save leaves no resource in the shelf without a
    // file.
    if (!guarded(operation, [&] { saveIntoShelf(made, target.filePath(fileName), storage, 0); }))
        return nullptr;
    // "brushes" and "/brushes" both become "/brushes", the form the crawler sets for files it
    // finds in that folder.
    setRelativeShelfPath(made, folder.startsWith(QLatin1Char('/')) ? folder : QLatin1Char('/') + folder);
    LockedRef<AbstractResource> held = storage->registerResource(std::move(preset)).lock();
    return held.get();
}

bool ShelfAgent_::Impl_::deletePreset(AbstractResource* preset, const QString& operation)
{
    if (!preset)
        return false;
    ShelfLocker locker(preset);
    if (!mayWrite(preset, locker, operation))
        return false;
    bool moved = false;
    // There are two ways to fail, with one log line each: an exception is logged by `guarded`,
    // while a plain refusal leaves `moved` false and is logged by the locker below.
    if (!guarded(operation, [&] { moved = trash.moveToTrash(preset); }))
        return false;
    if (!moved)
        locker.logError(operation);
    return moved;
}

bool ShelfAgent_::Impl_::restorePreset(AbstractResource* preset)
{
    const QString operation = agentText("Preset cannot be restored");
    if (!preset)
        return false;
    // The preset's file lies in the trash, outside its shelf: only the shelf's lock is taken.
    ShelfLocker locker(Shelves::instance()->storageForResource(preset));
    if (!mayWrite(preset, locker, operation))
        return false;
    bool restored = false;
    if (!guarded(operation, [&] { restored = trash.restoreFromTrash(preset); }))
        return false;
    if (!restored)
        locker.logError(operation);
    return restored;
}

void ShelfAgent_::Impl_::renamePreset(AbstractResource* preset, const QString& name, const QString& operation)
{
    if (!preset)
        return;
    ShelfLocker locker(preset);
    if (!mayWrite(preset, locker, operation))
        return;
    // The caller gets no result: a failed rename shows only in the log, and the preset keeps its
    // name.
    guarded(operation, [&] { renamePresetFile(preset, name); });
}

ShelfAgent_::ShelfAgent_()
    : impl_(std::make_unique<Impl_>())
{
    // A local static, so the type is registered once per process however many agents are built.
    static const int registered = qRegisterMetaType<ShelfAgent_*>("ShelfAgent_*");
    Q_UNUSED(registered)
    Shelves::instance();
    g_instance = this;
    setShelfAgent(this);
}

ShelfAgent_::~ShelfAgent_()
{
    // Cleared only if it still points here, as another agent may have been installed since.
    if (shelfAgent() == this)
        setShelfAgent(nullptr);
    if (g_instance == this)
        g_instance = nullptr;
    // The order matters. The upgraded presets are saved while their shelves are still registered,
    // since the save walks them. The trash is emptied after the shelves are cleared, because
    // deleted presets stay registered there while their files lie in the trash.
    saveUpgradedPresets();
    Shelves::instance()->clear();
    impl_->trash.clear();
    impl_->defaultShelf.clear();
}

ShelfAgent_* ShelfAgent_::instance()
{
    return g_instance;
}

void ShelfAgent_::setCrawlThread(QThread* thread)
{
    Shelves::instance()->setCrawlThread(thread);
}

void ShelfAgent_::startCrawling()
{
    // Done before any crawl starts, because the old copy lies inside the user shelf's folder and
    // its files would otherwise be found there.
    removeObsoleteBuiltInCopy();
    Shelves::instance()->startAllCrawls();
}

void ShelfAgent_::setDefaultShelf(const QString& name)
{
    // Setting the same name again does nothing, so the warnings below are not repeated.
    if (name == impl_->defaultShelf)
        return;
    impl_->defaultShelf = name;
    ShelfStorage* storage = Shelves::instance()->findStorage(name);
    // An unknown name is kept without a message, and `defaultShelf()` answers empty until such a
    // shelf exists. A read-only shelf is kept as well, but with a warning.
    if (!storage || (storage->archive() && storage->archive()->isWritable()))
        return;
    logWarning(ShelfConstants::kShelfAgentLog,
        agentText("The default shelf '%1' (%2) is only available in read only so you won't have access to write "
                  "operations such as create/edit/delete presets.")
            .arg(name, storage->folder().absolutePath()));
    logWarning(
        ShelfConstants::kShelfAgentLog, agentText("This is because you don't have write permissions on the folder."));
}

QString ShelfAgent_::defaultShelf() const
{
    return Shelves::instance()->contains(impl_->defaultShelf) ? impl_->defaultShelf : QString();
}

bool ShelfAgent_::isDefaultShelfWritable() const
{
    ShelfStorage* storage = Shelves::instance()->findStorage(defaultShelf());
    return storage && storage->archive() && storage->archive()->isWritable();
}

bool ShelfAgent_::addShelf(const QString& name, const QDir& folder, bool startCrawl)
{
    if (!Shelves::instance()->validateShelf(name, folder))
        return false;
    Shelves::instance()->addShelf(FromSettings, std::nullopt, startCrawl, folder, name);
    return true;
}

bool ShelfAgent_::addPluginShelf(const QString& pluginName, const QString& name, const QDir& folder, bool startCrawl)
{
    if (!Shelves::instance()->validateShelf(name, folder))
        return false;
    Shelves::instance()->addShelf(FromPlugin, pluginName, startCrawl, folder, name);
    return true;
}

int ShelfAgent_::removeShelfNamed(const QString& name)
{
    return Shelves::instance()->removeShelf(name);
}

QStringList ShelfAgent_::shelfNames(int kindMask) const
{
    return Shelves::instance()->shelfNames(kindMask);
}

bool ShelfAgent_::isResourceWritable(const AbstractResource* resource) const
{
    // The `Qvx::` is needed: the member function hides the free one of the same name, and without
    // it this would call itself without end.
    return Qvx::isResourceWritable(resource);
}

bool ShelfAgent_::isWritable(const AbstractResource* resource)
{
    return isResourceWritable(resource);
}

bool ShelfAgent_::canEditMetaData(AbstractResource* resource)
{
    if (!resource || !resource->canSaveMetaData())
        return false;
    ShelfStorage* storage = Shelves::instance()->storageForResource(resource);
    // A resource outside the shelves has no shelf lock to try, so its own file decides.
    if (!storage)
        return isResourceWritable(resource);
    // Another process writing the shelf answers no; the lock goes again at once.
    return ShelfLocker(storage).isLocked();
}

bool ShelfAgent_::deletePreset(DataPreset* preset)
{
    return impl_->deletePreset(preset, agentText("Preset cannot be deleted"));
}

bool ShelfAgent_::deleteExportPreset(ResourceExportPreset* preset)
{
    return impl_->deletePreset(preset, agentText("Export preset cannot be deleted"));
}

bool ShelfAgent_::restorePreset(DataPreset* preset)
{
    return impl_->restorePreset(preset);
}

bool ShelfAgent_::restoreExportPreset(ResourceExportPreset* preset)
{
    return impl_->restorePreset(preset);
}

void ShelfAgent_::updatePreset(DataPreset* preset, const Object& content)
{
    if (!preset)
        return;
    const QString operation = agentText("Updated preset cannot be saved");
    {
        // The write lock covers the change of the data only and is released before the shelf is
        // locked and the file written.
        ResourceLockGuard guard(ResourceLockGuard::Write, preset);
        preset->setData(content);
    }
    ShelfLocker locker(preset);
    // The new content is already in memory at this point. When the shelf refuses the write, the
    // preset keeps that content and only its file stays as it was.
    if (!mayWrite(preset, locker, operation))
        return;
    guarded(operation, [&] { preset->saveTo(ResourceUrl(preset->archiveUrl(), nullptr)); });
}

void ShelfAgent_::updateExportPreset(ResourceExportPreset* preset, const Object& data)
{
    if (!preset)
        return;
    const QString operation = agentText("Updated export preset cannot be saved");
    preset->setData(data);
    ShelfLocker locker(preset);
    if (!mayWrite(preset, locker, operation))
        return;
    guarded(operation, [&] {
        preset->saveAs(ResourceUrl(QUrl::fromLocalFile(resourceFilePath(preset)), nullptr),
            ResourceSaveOptions(0, unsavedMetaDataKeys()));
    });
}

void ShelfAgent_::renamePreset(DataPreset* preset, const QString& name)
{
    impl_->renamePreset(preset, name, agentText("Preset cannot be renamed"));
}

void ShelfAgent_::renameExportPreset(ResourceExportPreset* preset, const QString& name)
{
    impl_->renamePreset(preset, name, agentText("Export preset cannot be renamed"));
}

ResourceExportPreset* ShelfAgent_::createExportPreset(const Object& data)
{
    return static_cast<ResourceExportPreset*>(
        impl_->savePresetToShelf(folderForUsage(AbstractResource::PRESET_EXPORT), QStringLiteral("new_export_preset"),
            QStringLiteral("tlexp"), [&data](const QString& name, ResourceContext* context) {
                // `data` is captured by reference, which holds because the factory runs before
                // `savePresetToShelf` returns and is not kept.
                auto* preset = new ResourceExportPreset(name, data, context);
                // An invalid preset has no owner yet and is deleted by hand. The empty `Owner`
                // then makes `savePresetToShelf` return null before anything is written.
                if (!preset->validate()) {
                    delete preset;
                    return Owner<AbstractResource>();
                }
                return Owner<AbstractResource>(preset);
            }));
}

ResourceExportPreset* ShelfAgent_::duplicateExportPreset(ResourceExportPreset* source, const QString& name)
{
    if (!source)
        return nullptr;
    ResourceExportPreset* copy = nullptr;
    {
        ResourceLockGuard guard(ResourceLockGuard::Read, source);
        // The read lock on the source is held through the whole creation, because `data()` is
        // passed on and used until the copy has been made from it.
        copy = createExportPreset(source->data());
    }
    // The save's lock is gone before the rename takes its own.
    if (copy)
        renameExportPreset(copy, name);
    // Returned even when the rename failed; the copy then keeps the name it was created with.
    return copy;
}

ResourceLayersPreset* ShelfAgent_::createSmartMaterial(const Object& layerGroup, const QString& name)
{
    return static_cast<ResourceLayersPreset*>(impl_->savePresetToShelf(folderForUsage(AbstractResource::PRESET_LAYERS),
        name.isEmpty() ? QStringLiteral("new_preset") : name, ResourceLayersPreset::fileExtension(),
        [&layerGroup](const QString& presetName, ResourceContext* context) {
            return Owner<AbstractResource>(ResourceLayersPreset::create(presetName, layerGroup, context));
        }));
}

SmartMask* ShelfAgent_::createSmartMask(const Object& actionsStack, const QString& name)
{
    return static_cast<SmartMask*>(impl_->savePresetToShelf(folderForUsage(AbstractResource::PRESET_MASK),
        name.isEmpty() ? QStringLiteral("new_mask") : name, SmartMask::fileExtension(),
        [&actionsStack](const QString& presetName, ResourceContext* context) {
            return Owner<AbstractResource>(SmartMask::create(presetName, actionsStack, context));
        }));
}

ResourcePreset* ShelfAgent_::createToolPreset(const Object& tool, DataToolPresetType type)
{
    QString name;
    // The type decides the first file name here and the folder below: a `MaterialPreset` starts as
    // "new_material_preset" in the folder of its type.
    switch (type) {
    case MaterialPreset:
        name = QStringLiteral("new_material_preset");
        break;
    case BrushPreset:
        name = QStringLiteral("new_brush_preset");
        break;
    case ToolPreset:
        name = QStringLiteral("new_tool_preset");
        break;
    default:
        break;
    }
    return static_cast<ResourcePreset*>(impl_->savePresetToShelf(folderForToolPresetType(type), name,
        ResourcePreset::fileExtension(), [&tool, type](const QString& presetName, ResourceContext* context) {
            auto* preset = new ResourcePreset(presetName, tool, type, context, true);
            if (!preset->validate()) {
                delete preset;
                return Owner<AbstractResource>();
            }
            return Owner<AbstractResource>(preset);
        }));
}

void ShelfAgent_::saveUpgradedPresets()
{
    int saved = 0;
    Shelves::instance()->forEachShelf([&saved](const QString&, Shelves::ShelfRecord& record) {
        ShelfStorage* storage = record.storage.get();
        // Made at the first preset that needs saving, so a shelf without any is never locked, and
        // kept for the rest of the shelf. If the lock fails, the object still exists: three
        // upgraded presets in a locked shelf give one log line, not three.
        std::unique_ptr<ShelfLocker> locker;
        storage->container().forEachResource([&](AbstractResource* resource) {
            auto* data = qobject_cast<DataPreset*>(resource);
            auto* exported = data ? nullptr : qobject_cast<ResourceExportPreset*>(resource);
            const bool upgraded = data ? data->isUpgraded() : (exported && exported->isUpdated());
            if (!upgraded || !Qvx::isResourceWritable(resource))
                return;
            if (!locker) {
                locker = std::make_unique<ShelfLocker>(storage);
                if (!locker->isLocked())
                    locker->logError(agentText("Updated presets can't be saved"));
            }
            if (!locker->isLocked())
                return;
            // Guarded one by one, so an error in one preset does not keep the others from being
            // saved.
            const bool ok = guarded(agentText("Updated presets can't be saved"), [&] {
                if (data)
                    data->saveTo(unsavedMetaDataKeys(), ResourceUrl());
                else
                    exported->saveAs(ResourceUrl(QUrl::fromLocalFile(resourceFilePath(exported)), nullptr),
                        ResourceSaveOptions(0, unsavedMetaDataKeys()));
            });
            if (ok)
                ++saved;
        });
        return true;
    });
    if (saved != 0)
        logInfo(ShelfConstants::kShelfAgentLog,
            QStringLiteral("saveUpgradedPresets: %1 presets have been updated").arg(saved));
}

// Registers the resource in the default shelf and, if its usage has a folder, writes its file
// there. An empty result means it was refused. A valid one does not prove that the file was
// written, since a failed save is only logged and the resource stays registered.
WeakRef<AbstractResource> ShelfAgent_::importResource(Owner<AbstractResource> resource, const QString& subFolder)
{
    const QString operation = agentText("Resource cannot be imported");
    ShelfStorage* storage = Shelves::instance()->findStorage(impl_->defaultShelf);
    if (!storage) {
        logError(ShelfConstants::kShelfAgentLog,
            agentText("Resource cannot be imported: a default shelf must be specified."));
        return {};
    }
    if (!resource)
        return {};
    ShelfLocker locker(storage);
    if (!locker.isLocked()) {
        locker.logError(operation);
        return {};
    }
    // Kept for the comparison after the registration, when `resource` has been moved from; it must
    // not be dereferenced then.
    const AbstractResource* incoming = resource.get();
    const int usage = int(resource->usage());
    int placed = usage;
    if (auto* package = qobject_cast<ResourceTavrelPackage*>(resource.get()))
        for (const LockedRef<ResourceTavrel>& graph : package->graphs())
            placed |= int(graph->usage());
    // A sub-folder comes from the widget or from scripts: it never leads out of the usage's folder, and a
    // refused one registers nothing.
    const QString usageFolder = placed > 0 ? folderForUsage(placed) : QString();
    QString sub = subFolder;
    while (sub.startsWith(QLatin1Char('/')))
        sub.remove(0, 1);
    // `cleanPath` resolves the ".." parts before the check below. With the usage folder "brushes",
    // "/soft/../hard" becomes "brushes/hard" and passes, while "../../x" becomes "../x" and is
    // refused.
    const QString folder = QDir::cleanPath(sub.isEmpty() ? usageFolder : usageFolder + QLatin1Char('/') + sub);
    // The slash after the usage folder is part of the comparison: "../brushes2" ends up as
    // "brushes2", which starts with "brushes" but is another folder.
    if (placed > 0
        && (usageFolder.isEmpty() || folder.startsWith(QLatin1Char('/'))
            || (folder != usageFolder && !folder.startsWith(usageFolder + QLatin1Char('/'))))) {
        logError(ShelfConstants::kShelfAgentLog,
            agentText("Resource cannot be imported: the folder '%1' lies outside the shelf").arg(subFolder));
        return {};
    }
    // Comes after all the checks on the folder, so a refused import leaves nothing registered.
    WeakRef<AbstractResource> kept = storage->registerResource(std::move(resource));
    LockedRef<AbstractResource> held = kept.lock();
    if (!held)
        return {};
    // The registration can answer with another resource than the one given. If that one has the
    // same usage, no second file is written.
    if (held.get() != incoming && int(held->usage()) == usage)
        return kept;
    // Without a usage there is no folder to write to: the resource is registered but gets no file
    // in the shelf.
    if (placed <= 0)
        return kept;
    const QDir target(storage->folder().absoluteFilePath(folder));
    if (!target.exists())
        QDir().mkpath(target.absolutePath());
    QString suffix;
    QString typeName;
    QString name;
    {
        // Held only while the name and type are read, not during the save that follows.
        ResourceLockGuard guard(ResourceLockGuard::Read, held.get());
        held->fileType(suffix, typeName);
        name = held->name();
    }
    const QString fileName = uniqueFileName(target, name, suffix);
    // The relative path is set only once the file is there, so a failed save leaves the one the
    // resource had.
    if (guarded(operation,
            [&] { saveIntoShelf(held.get(), target.filePath(fileName), storage, ResourceSaveOptions::AppendSuffix); }))
        setRelativeShelfPath(held.get(), QLatin1Char('/') + folder);
    return kept;
}

AbstractResource* toResource(ResourcePreset* preset)
{
    // The conversion to the base class needs the complete `ResourcePreset`, whose header is
    // included above; null stays null.
    return preset;
}

bool ShelfAgent_::canDeletePreset(const AbstractResource* preset) const
{
    // A yes is no promise: `deletePreset` also takes the shelf's lock and can still be refused.
    return isResourceWritable(preset);
}

QStringList ShelfAgent_::userShelfNames(int kindMask)
{
    return shelfNames(kindMask);
}

std::optional<ShelfInfo> ShelfAgent_::shelfInfo(const QString& name)
{
    return Shelves::instance()->shelfInfo(name);
}

void ShelfAgent_::removeShelf(const QString& name)
{
    removeShelfNamed(name);
}

bool ShelfAgent_::addShelf(const QString& name, const QString& folder, bool crawl)
{
    // An empty path would be the working folder: validation refuses it.
    return addShelf(name, QDir(folder), crawl);
}

void ShelfAgent_::setWritableShelf(const QString& name)
{
    // Despite the name, a shelf that cannot be written is accepted too, with the warnings of
    // `setDefaultShelf`.
    setDefaultShelf(name);
}

} // namespace Qvx
