#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace Qvx {

// Runs the independent reader of containers (h5py and a MurmurHash3 of its own) and returns its JSON.
inline QJsonObject inspectContainer(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
        QStringList { QStringLiteral(LIMNEX_TEST_DATA_DIR "/read_container.py") } + arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QJsonObject { { "error", QString::fromUtf8(process.readAllStandardError()) } };
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace Qvx
