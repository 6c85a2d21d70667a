#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <memory>
#include <optional>
#include <set>

namespace Qvx {

// One root folder and the run folder "TavrelLimnex-Tmp-XXXXXX" made inside it; destroying the root
// removes the run folder with everything in it (the root folder stays).
struct TempRoot
{
    // Without a folder: the system temporary location. Creates the folder when missing; never fails, but
    // the result is invalid when no run folder could be made.
    TempRoot();
    explicit TempRoot(const QDir& parent);

    bool isValid() const { return runDir.isValid(); }
    std::optional<QString> path() const;
    std::unique_ptr<QTemporaryDir> createTemporaryDir(const QString& name = QString()) const;
    std::unique_ptr<QTemporaryFile> createTemporaryFile(const QString& name = QString()) const;

    QDir base;
    QTemporaryDir runDir;
};

// The process-wide owner of temporary roots. Every root that became current stays alive until the
// manager goes, so items made before a switch stay usable.
class TempDirManager_ : public QObject
{
    Q_OBJECT

public:
    // `soleInstance`: whether no other instance of the application runs, so that the run folders of
    // earlier (crashed) runs may be deleted.
    explicit TempDirManager_(bool soleInstance);
    ~TempDirManager_() override;

    static TempDirManager_* instance();
    // Creates the manager if there is none, deciding with isSoleInstance().
    static TempDirManager_* createInstance();
    static TempDirManager_* createInstance(bool soleInstance);
    static void destroyInstance();

    TempRoot* currentRoot() const;
    // Makes `root` current; false (and the root destroyed) while the location is overridden by the
    // environment or when the root is invalid.
    bool setRoot(std::unique_ptr<TempRoot> root);

signals:
    void tempDirChanged();

private:
    bool addRoot(std::unique_ptr<TempRoot> root);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The path of `name` ("tl_tmp-XXXXXX" when empty) inside `runDir`.
QString temporaryItemPath(const QTemporaryDir& runDir, const QString& name);
// A new temporary folder or opened file in the current run folder; null without a usable root. Six
// random characters are appended to a name that does not end in "XXXXXX".
std::unique_ptr<QTemporaryDir> createTemporaryDir(const QString& name = QString());
std::unique_ptr<QTemporaryFile> createTemporaryFile(const QString& name = QString());

QString tempLocationVariable();
bool isTempLocationOverridden();
// The environment override when set, else the root chosen in the settings (empty when none).
QString configuredTempLocation();

std::set<QString> readPathsToClean();
void writePathsToClean(const std::set<QString>& paths);
void addPathToClean(const QString& path);
// False, writing nothing, while the location is overridden by the environment.
bool storeTempRootLocation(const QString& path);

// Names of the executables of running processes that can be inspected (/proc/<pid>/exe, else comm).
QStringList runningProcessNames();
// Exactly one of `processNames` contains `executableBaseName`.
bool isSoleInstance(const QStringList& processNames, const QString& executableBaseName);
bool isSoleInstance();
// What start-up asks before it cleans the system temporary folder.
inline bool isSingleInstance()
{
    return isSoleInstance();
}

// Deletes the entries of `folder` whose names begin with `applicationName` (leftovers of Qt's default
// temporary items). Start-up calls it on the system temporary folder when it is the sole instance.
void removeApplicationTempLeftovers(const QDir& folder, const QString& applicationName);

} // namespace Qvx
