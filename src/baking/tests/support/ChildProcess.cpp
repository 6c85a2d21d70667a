/*
 * Reruns this test executable for a single test with a changed environment, and hands back what it
 * printed.
 */
#include "baking/tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace Qvx::test {

QString runUnderOpenGl30(const QString& testName, const QString& flag)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(flag, QStringLiteral("1"));
    // Mesa reads this variable from the process environment, so it has to be set before the child
    // starts.
    environment.insert(QStringLiteral("MESA_GL_VERSION_OVERRIDE"), QStringLiteral("3.0"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=") + testName });
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    EXPECT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    return output;
}

} // namespace Qvx::test
