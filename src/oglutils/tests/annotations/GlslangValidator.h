#pragma once

#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace Qvx::AssemblyTest {

// Runs the reference GLSL compiler on `text` as the given stage ("vert", "frag", ...). Empty when it accepts
// the text, else what it said.
inline QString glslangRejection(const QString& text, const QString& stage)
{
    QTemporaryDir dir(QDir(testTempDir()).filePath(QStringLiteral("glslang-XXXXXX")));
    const QString path = dir.filePath(QStringLiteral("stage.") + stage);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return QStringLiteral("cannot write ") + path;
    file.close();
    QProcess validator;
    validator.start(QStringLiteral("glslangValidator"), { path });
    if (!validator.waitForFinished(60000))
        return QStringLiteral("glslangValidator did not run: ") + validator.errorString();
    const QString output = QString::fromUtf8(validator.readAllStandardOutput() + validator.readAllStandardError());
    if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("glslangValidator failed") : output;
    return QString();
}

} // namespace Qvx::AssemblyTest
