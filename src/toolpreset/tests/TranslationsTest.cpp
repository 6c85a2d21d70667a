// The restore macros' texts are found by Qt's own translation tool in the preset resource's context, and read
// back from its .ts file by Python's XML parser.

#include "testsupport/src/GlTestContext.h"

#include <QLibraryInfo>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

TEST(Translations, RestoreTextsAreInThePresetContext)
{
    const QString ts = Qvx::testTempDir() + "/toolpreset.ts";
    QProcess lupdate;
    lupdate.start(QLibraryInfo::location(QLibraryInfo::BinariesPath) + "/lupdate",
        { "-silent", LIMNEX_SOURCE_DIR "/src/toolpreset/src", "-ts", ts });
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    QProcess python;
    python.start(
        "python3", { LIMNEX_SOURCE_DIR "/src/datautils/tests/data/ts_messages.py", ts, "Qvx::ResourcePreset" });
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QStringList texts = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    texts.sort();
    EXPECT_EQ(texts, (QStringList { "Restore brush", "Restore material" }));
}
