#pragma once

// Stage texts checked by the reference GLSL compiler (glslang-tools), when it is installed.
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine::Test {

inline bool haveGlslangValidator()
{
    return QFile::exists(QStringLiteral("/usr/bin/glslangValidator"));
}

// The stage text in the test's temporary folder, named by prefix, index and kind; empty when it cannot be written.
inline QString writeStageFile(const std::string& kind, const std::string& text, const char* prefix, int index)
{
    const QString path
        = QDir(testTempDir())
              .filePath(
                  QStringLiteral("%1%2.%3").arg(QLatin1String(prefix)).arg(index).arg(QString::fromStdString(kind)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text.data(), qint64(text.size()));
    return path;
}

// Each (stage kind "vert"/"frag"/"comp", text) compiles; a failure shows the text and the compiler's report.
inline void expectStagesCompile(const std::vector<std::pair<std::string, std::string>>& stages, const char* prefix)
{
    int index = 0;
    for (const auto& [kind, text] : stages) {
        const QString path = writeStageFile(kind, text, prefix, index++);
        ASSERT_FALSE(path.isEmpty());
        QProcess p;
        p.start(QStringLiteral("/usr/bin/glslangValidator"), { path });
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << text << "\n" << p.readAllStandardOutput().toStdString();
    }
}

// The same for many stages in one compiler run (the compiler takes a list of files, each on its own).
inline void expectStagesCompileTogether(
    const std::vector<std::pair<std::string, std::string>>& stages, const char* prefix)
{
    QStringList paths;
    int index = 0;
    for (const auto& [kind, text] : stages) {
        paths << writeStageFile(kind, text, prefix, index++);
        ASSERT_FALSE(paths.back().isEmpty());
    }
    // A few compiler processes side by side, each with its share of the files.
    constexpr int kProcesses = 6;
    std::vector<std::unique_ptr<QProcess>> runs;
    const int share = (paths.size() + kProcesses - 1) / kProcesses;
    for (int first = 0; first < paths.size(); first += share) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(QStringLiteral("/usr/bin/glslangValidator"), paths.mid(first, share));
    }
    for (const std::unique_ptr<QProcess>& p : runs) {
        ASSERT_TRUE(p->waitForFinished(120000));
        // The compiler names every file it reads; only the failing ones and their errors are shown.
        QString errors;
        QString file;
        for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("/"))) {
                file = line;
            } else if (line.startsWith(QLatin1String("ERROR"))) {
                errors += file.isEmpty() ? line : file + QLatin1Char('\n') + line;
                errors += QLatin1Char('\n');
                file.clear();
            }
        }
        EXPECT_EQ(p->exitCode(), 0) << errors.right(8000).toStdString();
    }
    // Thousands of stage files: they go at once rather than with the test's folder.
    for (const QString& path : paths)
        QFile::remove(path);
}

} // namespace Qvx::PaintEngine::Test
