#pragma once

// Runs a checking script of tests/data with the system's python3, `input` on its standard input.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace Qvx::test {

// The script's standard output; empty, with a test failure, when it did not run or failed.
inline QByteArray runDataScript(const QString& script, const QByteArray& input)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/") + script });
    if (!python.waitForStarted()) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return python.readAllStandardOutput();
}

} // namespace Qvx::test
