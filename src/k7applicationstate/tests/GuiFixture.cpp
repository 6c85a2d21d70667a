#include "GuiFixture.h"

#include "k7applicationstate/src/ApplicationStateResources.h"
#include "k7applicationstate/src/StatusLogger.h"

#include <QMutex>
#include <QTest>

namespace Qvx::test {

namespace {
QMutex g_mutex;
QStringList g_messages;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker locker(&g_mutex);
    g_messages << text;
}
} // namespace

QtMessageCapture::QtMessageCapture()
    : previous_(qInstallMessageHandler(captureMessage))
{
    taken();
}

QtMessageCapture::~QtMessageCapture()
{
    qInstallMessageHandler(previous_);
}

QStringList QtMessageCapture::taken()
{
    QMutexLocker locker(&g_mutex);
    QStringList out;
    for (QString message : std::exchange(g_messages, {}))
        out << message.remove(QLatin1Char('"'));
    return out;
}

void clearWindowSettings()
{
    QSettings settings;
    settings.remove(K7MainWindow::settingsGroup());
    settings.remove(QStringLiteral("QuickButtons"));
    settings.sync();
    K7MainWindow::clearDefaultStateCache();
}

void GuiFixture::SetUp()
{
    initApplicationStateResources();
    clearWindowSettings();
    K7CoreApplication_::destroyInstance();
    recorder_ = QSharedPointer<RecordingDelegate>::create();
    LogManager_::instance()->addDelegate(recorder_);
    recorder_->taken(); // what earlier tests logged while the manager buffered
    // No disk is watched unless a test gives one.
    StatusLogger::setFolderProbe([] { return std::optional<QString>(); });
    debug_ = std::make_unique<QtMessageCapture>();
    gui_ = std::make_unique<K7GuiApplication_>();
}

void GuiFixture::TearDown()
{
    destroyGui();
    debug_.reset();
    StatusLogger::setFolderProbe({});
    StatusLogger::setDiskProbe({});
    if (LogManager_* manager = LogManager_::instance())
        manager->removeDelegate(recorder_);
    QApplication::setQuitOnLastWindowClosed(false);
    clearWindowSettings();
}

void GuiFixture::start()
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return window()->isVisible(); }, 5000));
}

void GuiFixture::destroyGui()
{
    gui_.reset();
}

QStringList GuiFixture::logged(const QString& channel)
{
    QStringList out;
    for (const Recorded& entry : recorder_->taken())
        if (entry.channel == channel)
            out << entry.message;
    return out;
}

} // namespace Qvx::test
