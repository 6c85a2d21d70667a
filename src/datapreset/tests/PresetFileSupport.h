#pragma once

// Preset files for the kinds' tests: entries written and read through the HDF5 archive, and the independent
// Python readers run from the source tree.

#include "archive/src/ArchiveDevice.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "data/src/IDataSerializer.h"
#include "data/src/Object.h"
#include "data/src/TranslatedValue.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace Qvx::PresetFileTest {

inline QByteArray runPython(const QString& script, const QStringList& arguments)
{
    QProcess process;
    process.start(
        QStringLiteral("/usr/bin/python3"), QStringList { QStringLiteral(LIMNEX_SOURCE_DIR "/") + script } + arguments);
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// The SHA-1 and size of one entry as h5py reads it.
inline QJsonObject entryOf(const QString& file, const QString& entry)
{
    return QJsonDocument::fromJson(runPython(QStringLiteral("src/resources/tests/data/h5_entry.py"), { file, entry }))
        .object();
}

inline QByteArray readEntry(const QString& file, const QString& entry)
{
    Hdf5Archive archive(QUrl::fromLocalFile(file), AbstractArchive::ReadWriteSuspended);
    EXPECT_TRUE(archive.mount());
    ArchiveDevice device(&archive, QUrl(entry), QIODevice::ReadOnly);
    return device.isOpen() ? device.device()->readAll() : QByteArray();
}

inline void writeEntry(const QString& file, const QString& entry, const QByteArray& bytes)
{
    Hdf5Archive archive(QUrl::fromLocalFile(file), AbstractArchive::ReadWrite);
    ASSERT_TRUE(archive.mount());
    ArchiveDevice device(&archive, QUrl(entry), QIODevice::WriteOnly);
    ASSERT_TRUE(device.isOpen());
    device.device()->write(bytes);
}

// A preset file whose "preset.bin" holds `root` encoded at `dataVersion`, as a program of that version wrote it.
inline void writePresetFile(const QString& file, const Object& root, uint32_t dataVersion)
{
    std::ostringstream out;
    IDataSerializer::binaryEncode(out, TranslatedValue(root), dataVersion);
    writeEntry(file, QStringLiteral("preset.bin"), QByteArray::fromStdString(out.str()));
}

// The context "project1" over a temporary folder whose version data holds a copy of the preset file `file`,
// named "/<name>?version=<version>" in the project: what a project's resource list rebuilds presets from.
struct ProjectWithVersionData
{
    ProjectWithVersionData(
        ResourcesManager_& registry, const QString& name, const QByteArray& version, const QString& file)
        : folder(std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite))
    {
        EXPECT_TRUE(folder->mount());
        context = registry.createContext(QStringLiteral("project1"), folder.get());
        const QString text = QStringLiteral("/") + name + QStringLiteral("?version=") + QString::fromLatin1(version);
        const ResourceUrl location = ResourceUrl(text, context).versionDataUrl(folder.get());
        EXPECT_FALSE(location.isNull());
        const QUrl copyUrl = location.toArchiveUrl();
        copy = copyUrl.isLocalFile() ? copyUrl.toLocalFile() : dir.path() + copyUrl.path();
        EXPECT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
        EXPECT_TRUE(QFile::copy(file, copy));
    }

    QTemporaryDir dir;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* context = nullptr;
    QString copy;
};

} // namespace Qvx::PresetFileTest
