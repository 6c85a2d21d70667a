#pragma once

// Preset files for the kinds' tests: entries written and read through the HDF5 archive, and the independent
// Python readers run from the source tree.

#include "archive/src/ArchiveDevice.h"
#include "archive/src/Hdf5Archive.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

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

} // namespace Qvx::PresetFileTest
