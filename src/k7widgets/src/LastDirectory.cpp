/*
 * Remembers a folder between runs through QSettings, under a key and with a fallback held in one
 * function-local static.
 */
#include "k7widgets/src/LastDirectory.h"

#include <QFileInfo>
#include <QSettings>

namespace Qvx {

namespace {
struct LastDirectorySettings
{
    QString key;
    QString defaultFolder;
};

LastDirectorySettings& lastDirectorySettings()
{
    static LastDirectorySettings settings;
    return settings;
}
} // namespace

void setLastDirectorySettings(const QString& key, const QString& defaultFolder)
{
    lastDirectorySettings() = { key, defaultFolder };
}

QString lastDirectory()
{
    const LastDirectorySettings& settings = lastDirectorySettings();
    // Before the start-up has set a key there is nothing to look up, so QSettings is not touched.
    if (settings.key.isEmpty())
        return settings.defaultFolder;
    return QSettings().value(settings.key, settings.defaultFolder).toString();
}

void rememberDirectory(const QString& filePath)
{
    const LastDirectorySettings& settings = lastDirectorySettings();
    if (settings.key.isEmpty() || filePath.isEmpty())
        return;
    // For "/data/images/a.png" this stores "/data/images"; a relative path is resolved against the
    // current directory first.
    QSettings().setValue(settings.key, QFileInfo(filePath).absolutePath());
}

} // namespace Qvx
