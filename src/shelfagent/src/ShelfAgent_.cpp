#include "shelfagent/src/ShelfAgent_.h"

#include "archive/src/FileSystemArchive.h"
#include "log/src/LogManager.h"
#include "resources/src/AbstractResource.h"
#include "shelfagent/src/ShelfConstants.h"
#include "shelfagent/src/ShelfLocations.h"
#include "shelfagent/src/ShelfLocker.h"
#include "shelfagent/src/ShelfStorage.h"
#include "shelfagent/src/Shelves.h"
#include "utils/src/FilePaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaType>

namespace Qvx {

namespace {
ShelfAgent_* g_instance = nullptr;

QString agentText(const char* text)
{
    return QCoreApplication::translate("ShelfAgent_", text);
}

void refuse(const QString& operation)
{
    logError(ShelfConstants::kShelfAgentLog,
        QStringLiteral("%1: %2").arg(operation, agentText("preset operations are not available in this version")));
}

void removeObsoleteBuiltInCopy()
{
    const QDir user = userShelfLocation();
    const QString copy = user.absoluteFilePath(QStringLiteral("quarvex"));
    if (!QDir(copy).exists() || !QFileInfo::exists(QDir(copy).absoluteFilePath(QStringLiteral("VERSION.txt"))))
        return;
    if (removeAll(copy))
        logInfo(ShelfConstants::kShelfAgentLog, agentText("Old Quarvex shelf successfully removed"));
    else
        logInfo(
            ShelfConstants::kShelfAgentLog, agentText("Failed to remove old Quarvex shelf located at: %1").arg(copy));
}
} // namespace

struct ShelfAgent_::Impl_
{
    QString defaultShelf;
};

ShelfAgent_::ShelfAgent_()
    : impl_(std::make_unique<Impl_>())
{
    static const int registered = qRegisterMetaType<ShelfAgent_*>("ShelfAgent_*");
    Q_UNUSED(registered)
    Shelves::instance();
    g_instance = this;
    setShelfAgent(this);
}

ShelfAgent_::~ShelfAgent_()
{
    if (shelfAgent() == this)
        setShelfAgent(nullptr);
    if (g_instance == this)
        g_instance = nullptr;
    // The upgraded presets would be saved here first, once the preset operations exist.
    Shelves::instance()->clear();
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
    removeObsoleteBuiltInCopy();
    Shelves::instance()->startAllCrawls();
}

void ShelfAgent_::setDefaultShelf(const QString& name)
{
    if (name == impl_->defaultShelf)
        return;
    impl_->defaultShelf = name;
    ShelfStorage* storage = Shelves::instance()->findStorage(name);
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
    if (!storage)
        return isResourceWritable(resource);
    return storage->archive() && storage->archive()->isWritable();
}

bool ShelfAgent_::deletePreset(DataPreset*)
{
    refuse(agentText("Preset cannot be deleted"));
    return false;
}

bool ShelfAgent_::restorePreset(DataPreset*)
{
    refuse(agentText("Preset cannot be restored"));
    return false;
}

void ShelfAgent_::updatePreset(DataPreset*, const Object&)
{
    refuse(agentText("Preset cannot be updated"));
}

void ShelfAgent_::renamePreset(DataPreset*, const QString&)
{
    refuse(agentText("Preset cannot be renamed"));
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
    setDefaultShelf(name);
}

} // namespace Qvx
