#pragma once

// The environment of one benchmarked process of the application's programs: settings, data, cache, temporary
// files and home folders of its own under `home`, and the OpenGL engine library, which is built into the
// application's folder, named in its settings.

#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace Qvx::bench {

inline QProcessEnvironment benchEnvironment(const QTemporaryDir& home, const QString& engineLibrary)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* folder : { "config", "data", "cache", "tmp", "home" })
        QDir().mkpath(home.filePath(QString::fromLatin1(folder)));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
    QSettings settings(home.filePath(QStringLiteral("config/Quarvex/Tavrel Limnex.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("TavrelPool/engineLibraryFallbackPath"), engineLibrary);
    return environment;
}

} // namespace Qvx::bench
