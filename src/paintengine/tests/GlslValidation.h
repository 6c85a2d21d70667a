#pragma once

// Stage texts checked by the reference GLSL compiler (glslang-tools), when it is installed.
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine::Test {

inline bool haveGlslangValidator()
{
    return QFile::exists(QStringLiteral("/usr/bin/glslangValidator"));
}

// Each (stage kind "vert"/"frag"/"comp", text) compiles; a failure shows the text and the compiler's report.
inline void expectStagesCompile(const std::vector<std::pair<std::string, std::string>>& stages, const char* prefix)
{
    const QDir dir(testTempDir());
    int index = 0;
    for (const auto& [kind, text] : stages) {
        const QString path = dir.filePath(
            QStringLiteral("%1%2.%3").arg(QLatin1String(prefix)).arg(index++).arg(QString::fromStdString(kind)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        file.close();
        QProcess p;
        p.start(QStringLiteral("/usr/bin/glslangValidator"), { path });
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << text << "\n" << p.readAllStandardOutput().toStdString();
    }
}

} // namespace Qvx::PaintEngine::Test
