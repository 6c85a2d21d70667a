// The main of every test executable: a QApplication first (GL and widget tests need one), then GoogleTest.
#include "testsupport/src/GlTestContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> g_tempDir;

#if defined(__SANITIZE_ADDRESS__)
// Mesa's GLX unloads its driver when the display closes with the QApplication. What the driver still
// holds in its own globals then looks leaked to the leak checker at exit, with frames it can no longer
// name (so no suppression can match them). Marked as never to be unloaded, the driver stays mapped until
// the process ends.
int pinGlDriver(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    const size_t length = name ? std::strlen(name) : 0;
    if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0)
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
#endif
} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Leaks inside system libraries, not ours: libdbus keeps buffers of the bus connections that Qt's
// platform integration opens until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

QString Qvx::testTempDir()
{
    return g_tempDir ? g_tempDir->path() : QDir::tempPath();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // Settings and standard paths of tests never touch the user's own, nor those of test executables
    // running at the same time. Test mode puts Qt's locations under $HOME/.qttest whatever the XDG
    // variables say, so HOME moves into the run folder too.
    g_tempDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/limnex-test-XXXXXX"));
    const QByteArray home = (g_tempDir->path() + QStringLiteral("/home")).toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(home));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CACHE_HOME", home + "/cache");
    QDir().mkpath(QString::fromLocal8Bit(home + "/runtime"));
    QFile::setPermissions(QString::fromLocal8Bit(home + "/runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
    QStandardPaths::setTestModeEnabled(true);

    // Without a display (a plain run outside xvfb-run) widgets still work offscreen; GL tests then fail
    // with a clear message from GlTestContext.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QCoreApplication::setOrganizationName(QStringLiteral("Quarvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrel Limnex"));
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(&pinGlDriver, nullptr);
#endif
    g_tempDir.reset();
    return result;
}
