/*
 * Makes sure that the path tracer is loaded at run time and does not become a link dependency, by
 * asking ldd and nm about the built files. Since absence is what counts, the ldd checks also look
 * for a library that must be there.
 */
#include "StandInFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace Qvx::IRay::testing {
namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that fails, or takes longer than 60 seconds, yields a text with its error output,
    // which then appears in the failed check.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "<" + program + " failed: " + process.readAllStandardError() + ">";
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The defined dynamic symbols of a library, one name each.
QStringList exported(const QString& library)
{
    QStringList names;
    // An nm line holds address, type and name, so the last field is the name: "00001139 T foo"
    // gives "foo".
    for (const QString& line : run("nm", { "-D", "--defined-only", library }).split('\n', Qt::SkipEmptyParts))
        names << line.section(' ', -1);
    return names;
}

TEST(Linkage, ThePathTracerIsLoadedNeverLinked)
{
    const QString self = QFileInfo("/proc/self/exe").symLinkTarget();
    const QString libraries = run("ldd", { self });
    // Without this, an empty or failed ldd output would satisfy the two checks below.
    EXPECT_TRUE(libraries.contains("libQt5Core")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libneuray")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libiray")) << libraries.toStdString();

    const QString folder = QString::fromStdString(standInFolder);
    // The complete list is compared, so one more exported symbol fails the test.
    EXPECT_EQ(exported(folder + "/libneuray.so"), QStringList { "mi_neuray_factory" });
    EXPECT_EQ(exported(folder + "/libiray.so"), QStringList { "ptsdk_plugin_factory" });
}

TEST(Linkage, TheApplicationDoesNotLinkThePathTracer)
{
    const QString application = LIMNEX_APP_PATH;
    if (!QFileInfo::exists(application))
        GTEST_SKIP() << "TavrelLimnex is not built in this tree";
    const QString libraries = run("ldd", { application });
    EXPECT_TRUE(libraries.contains("libQt5Core")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libneuray")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libiray")) << libraries.toStdString();
}

} // namespace
} // namespace Qvx::IRay::testing
