/*
 * Gives the process its own temporary folder and removes the folders that earlier runs left
 * behind. A TempRoot creates one uniquely named run folder inside a base folder, and the manager
 * owns such roots and marks one as current. The free creation functions reach that root through a
 * process-wide pointer, so they return null until the manager has been created. The settings hold
 * two things between runs: the chosen base folder, and the list of run folders to delete if a run
 * ends without doing so.
 */
#include "utils/src/TempDirManager.h"

#include "platform/src/ProcessList.h"
#include "utils/src/FilePaths.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <atomic>
#include <vector>

namespace Qvx {

namespace {
// These names are the keys stored in the user's settings. Changing one makes the saved location or
// the list of folders to clean invisible to the next run.
const char* const kGroup = "TempDir";
const char* const kCurrentRoot = "currentRoot";
const char* const kPathsToClean = "pathsToClean";
const char* const kPath = "path";

std::atomic<TempDirManager_*> g_manager { nullptr };

QString runDirTemplate(const QDir& parent)
{
    return parent.absoluteFilePath(QStringLiteral("TavrelLimnex-Tmp-XXXXXX"));
}
} // namespace

// --- TempRoot ---

TempRoot::TempRoot()
    : TempRoot(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)))
{
}

// The comma expression creates the parent folder before its path is taken, and the run folder can
// only be made inside an existing parent. Members are initialised in the order of their
// declaration, so base has to stay declared before runDir.
TempRoot::TempRoot(const QDir& parent)
    : base((parent.mkpath(QStringLiteral(".")), parent.absolutePath()))
    , runDir(runDirTemplate(parent))
{
}

std::optional<QString> TempRoot::path() const
{
    if (!isValid())
        return std::nullopt;
    return runDir.path();
}

std::unique_ptr<QTemporaryDir> TempRoot::createTemporaryDir(const QString& name) const
{
    if (!isValid())
        return nullptr;
    auto dir = std::make_unique<QTemporaryDir>(temporaryItemPath(runDir, name));
    return dir->isValid() ? std::move(dir) : nullptr;
}

std::unique_ptr<QTemporaryFile> TempRoot::createTemporaryFile(const QString& name) const
{
    if (!isValid())
        return nullptr;
    // Opening is what creates the file on disk and gives it its final name, so the caller receives
    // a file that is already open.
    auto file = std::make_unique<QTemporaryFile>(temporaryItemPath(runDir, name));
    return file->open() ? std::move(file) : nullptr;
}

QString temporaryItemPath(const QTemporaryDir& runDir, const QString& name)
{
    // The name is a template: Qt puts random characters in place of XXXXXX, or appends them when
    // it is absent, so two items asked for under one name do not collide. The name must be
    // relative, because filePath() rejects absolute ones.
    return runDir.filePath(name.isEmpty() ? QStringLiteral("tl_tmp-XXXXXX") : name);
}

// --- TempDirManager_ ---

struct TempDirManager_::Impl_
{
    // Does not own its target; it points into roots below. Roots are added but not removed one by
    // one, so items made in an earlier root stay usable after a switch.
    TempRoot* current = nullptr;
    std::vector<std::unique_ptr<TempRoot>> roots;
};

TempDirManager_::TempDirManager_(bool soleInstance)
    : impl_(std::make_unique<Impl_>())
{
    // With another instance running, a listed folder may be the one it is using, so nothing is
    // deleted then.
    if (soleInstance) {
        // Run folders of earlier runs that ended without cleaning up (crashes). Folders that cannot be
        // deleted stay listed and are tried again next time.
        std::set<QString> paths = readPathsToClean();
        for (auto it = paths.begin(); it != paths.end();) {
            // Erasing invalidates the iterator, so the loop goes on from the one erase() returns
            // and advances by itself only when the entry is kept.
            if (!QFileInfo::exists(*it) || removeAll(*it))
                it = paths.erase(it);
            else
                ++it;
        }
        writePathsToClean(paths);
    }
    const QString location = configuredTempLocation();
    if (!location.isEmpty())
        addRoot(std::make_unique<TempRoot>(QDir(location)));
    // Reached without a current root if no location is configured or the configured one cannot be
    // used; the system's temporary folder is tried next.
    if (!impl_->current)
        addRoot(std::make_unique<TempRoot>());
    // Both attempts can fail, which leaves no current root. Otherwise the run folder is listed at
    // once, so that it can be found again even if this run crashes.
    if (impl_->current)
        addPathToClean(*impl_->current->path());
}

TempDirManager_::~TempDirManager_()
{
    // The exchange clears the pointer only if it still refers to this object. It needs a variable
    // it can overwrite on failure, hence the copy of this.
    TempDirManager_* self = this;
    g_manager.compare_exchange_strong(self, nullptr);
}

TempDirManager_* TempDirManager_::instance()
{
    return g_manager.load();
}

TempDirManager_* TempDirManager_::createInstance()
{
    if (TempDirManager_* manager = g_manager.load())
        return manager;
    // Looks through the running processes, so it is reached only when no manager exists yet.
    return createInstance(isSoleInstance());
}

TempDirManager_* TempDirManager_::createInstance(bool soleInstance)
{
    if (TempDirManager_* manager = g_manager.load())
        return manager;
    auto* manager = new TempDirManager_(soleInstance); // owned by the process-wide pointer
    g_manager.store(manager);
    return manager;
}

void TempDirManager_::destroyInstance()
{
    // The pointer is emptied before the object is destroyed, so instance() does not return a
    // manager that is being deleted. Without a manager this deletes null, which does nothing.
    delete g_manager.exchange(nullptr);
}

TempRoot* TempDirManager_::currentRoot() const
{
    return impl_->current;
}

bool TempDirManager_::addRoot(std::unique_ptr<TempRoot> root)
{
    if (!root || !root->isValid())
        return false;
    // Taken before the move in the next line, which leaves root empty. A rejected root never gets
    // here, so the former current root stays in place.
    impl_->current = root.get();
    impl_->roots.push_back(std::move(root));
    return true;
}

bool TempDirManager_::setRoot(std::unique_ptr<TempRoot> root)
{
    // The override is tested first, so that under it the new root is neither added nor made
    // current.
    if (isTempLocationOverridden() || !addRoot(std::move(root)))
        return false;
    addPathToClean(*impl_->current->path());
    // Stores the base folder and not the run folder: the next run makes its own run folder there.
    storeTempRootLocation(impl_->current->base.absolutePath());
    emit tempDirChanged();
    return true;
}

std::unique_ptr<QTemporaryDir> createTemporaryDir(const QString& name)
{
    TempDirManager_* manager = TempDirManager_::instance();
    TempRoot* root = manager ? manager->currentRoot() : nullptr;
    return root ? root->createTemporaryDir(name) : nullptr;
}

std::unique_ptr<QTemporaryFile> createTemporaryFile(const QString& name)
{
    TempDirManager_* manager = TempDirManager_::instance();
    TempRoot* root = manager ? manager->currentRoot() : nullptr;
    return root ? root->createTemporaryFile(name) : nullptr;
}

// --- locations and settings ---

QString tempLocationVariable()
{
    return QStringLiteral("TAVREL_LIMNEX_TEMP_LOCATION");
}

bool isTempLocationOverridden()
{
    return !QProcessEnvironment::systemEnvironment().value(tempLocationVariable()).isEmpty();
}

QString configuredTempLocation()
{
    // The environment variable wins over the stored location, and an empty variable counts as not
    // set.
    const QString variable = QProcessEnvironment::systemEnvironment().value(tempLocationVariable());
    if (!variable.isEmpty())
        return variable;
    // A default QSettings finds its store through the organisation and application names of
    // QCoreApplication, so those must be set before this runs.
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    const QString stored = settings.value(QLatin1String(kCurrentRoot)).toString();
    settings.endGroup();
    return stored;
}

std::set<QString> readPathsToClean()
{
    std::set<QString> paths;
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    // Returns 0 when the list was never written, which gives an empty set.
    const int count = settings.beginReadArray(QLatin1String(kPathsToClean));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString path = settings.value(QLatin1String(kPath)).toString();
        if (!path.isEmpty())
            paths.insert(path);
    }
    settings.endArray();
    settings.endGroup();
    return paths;
}

void writePathsToClean(const std::set<QString>& paths)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.remove(QLatin1String(kPathsToClean)); // no stale elements beyond the new size
    // The size is passed explicitly, so an empty set is also recorded as a list of length zero.
    settings.beginWriteArray(QLatin1String(kPathsToClean), static_cast<int>(paths.size()));
    int index = 0;
    for (const QString& path : paths) {
        settings.setArrayIndex(index++);
        settings.setValue(QLatin1String(kPath), path);
    }
    settings.endArray();
    settings.endGroup();
}

void addPathToClean(const QString& path)
{
    std::set<QString> paths = readPathsToClean();
    // insert() reports whether the path is new; a path already listed causes no write.
    if (paths.insert(path).second)
        writePathsToClean(paths);
}

bool storeTempRootLocation(const QString& path)
{
    if (isTempLocationOverridden())
        return false;
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QLatin1String(kCurrentRoot), path);
    settings.endGroup();
    return true;
}

// --- other instances ---

QStringList runningProcessNames()
{
    return Platform::ProcessList::executableNames();
}

bool isSoleInstance(const QStringList& processNames, const QString& executableBaseName)
{
    // The one match is this process itself. A count of 0, as from an empty process list, also
    // gives false, so the clean-up is skipped when in doubt.
    return Platform::ProcessList::count(processNames, executableBaseName) == 1;
}

bool isSoleInstance()
{
    return isSoleInstance(runningProcessNames(), QFileInfo(QCoreApplication::applicationFilePath()).baseName());
}

void removeApplicationTempLeftovers(const QDir& folder, const QString& applicationName)
{
    // An empty name would make the pattern a bare "*" and delete everything in the folder.
    if (applicationName.isEmpty())
        return;
    // The name is a prefix: "App" also matches "Application2". Matching ignores case, since
    // QDir::CaseSensitive is not given.
    const QStringList entries = folder.entryList(
        { applicationName + QLatin1Char('*') }, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries)
        removeAll(folder.absoluteFilePath(entry));
}

} // namespace Qvx
