/*
 * Hands test cases to an external Python script through a JSON file and judges its exit code and
 * printed summary.
 */
#include "baking/tests/support/Oracle.h"

#include "testsupport/src/GlTestContext.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

namespace Qvx::test {

void expectOracleAgrees(const QString& script, const QJsonArray& cases)
{
    const QString path = testTempDir() + "/" + script + ".json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    // Closing flushes the buffered data, so the script reads a complete file.
    file.close();
    QProcess oracle;
    oracle.start("/usr/bin/python3", { QStringLiteral(LIMNEX_TEST_DATA_DIR "/") + script, path });
    ASSERT_TRUE(oracle.waitForFinished(240000));
    const QByteArray report = oracle.readAllStandardOutput() + oracle.readAllStandardError();
    EXPECT_EQ(oracle.exitCode(), 0) << report.toStdString();
    // The count is checked too: with 12 cases the report must contain "12 cases, 0 mismatches".
    EXPECT_TRUE(report.contains(QByteArray::number(cases.size()) + " cases, 0 mismatches")) << report.toStdString();
}

} // namespace Qvx::test
