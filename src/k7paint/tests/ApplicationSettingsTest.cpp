#include "k7paint/src/ApplicationSettings.h"

#include "k7applicationstate/src/ApplicationStateResources.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7paint/src/StartupRegistrations.h"
#include "k7settings/src/SettingsManager.h"
#include "k7settings/src/ShortcutSettings.h"
#include "log/tests/RecordingDelegate.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Start-up's order: the preferences, then the window, then the wiring between them.
class ApplicationSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Qvx::initApplicationStateResources();
        Qvx::registerStyleSearchPaths();
        QSettings().clear();
        Qvx::K7CoreApplication_::destroyInstance();
    }
    void start()
    {
        settings_ = std::make_unique<Qvx::ApplicationSettings>();
        gui_ = std::make_unique<Qvx::K7GuiApplication_>();
        settings_->attach(*gui_);
    }
    void TearDown() override
    {
        gui_.reset();
        settings_.reset();
        Qvx::K7GuiApplication_::setRestartLauncher({});
        QApplication::setQuitOnLastWindowClosed(false);
        QSettings().clear();
    }
    QStringList rowDescriptions() const
    {
        QStringList texts;
        for (QLabel* label : settings_->shortcuts()->widget()->findChildren<QLabel*>("description"))
            texts << label->text();
        return texts;
    }

    std::unique_ptr<Qvx::ApplicationSettings> settings_;
    std::unique_ptr<Qvx::K7GuiApplication_> gui_;
};

TEST_F(ApplicationSettingsTest, TheWindowsShortcutsAreTheUsersAndEditSettingsOpensTheShortcutsPage)
{
    QSettings().setValue("Shortcuts/HIDE_UI", QKeySequence(Qt::Key_H));
    start();
    EXPECT_EQ(gui_->hideUIAction()->shortcut(), QKeySequence(Qt::Key_H)) << "the stored value wins";
    QMenu* edit = gui_->menu(Qvx::K7GuiApplication_::EDIT_MENU);
    ASSERT_EQ(edit->actions().size(), 4);
    EXPECT_EQ(edit->actions().at(0)->objectName(), "UNDO");
    EXPECT_EQ(edit->actions().at(0)->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(edit->actions().at(1)->shortcut(), QKeySequence(QKeySequence::Redo));
    EXPECT_TRUE(edit->actions().at(2)->isSeparator());
    EXPECT_EQ(edit->actions().at(3), settings_->settingsAction());
    EXPECT_EQ(settings_->settingsAction()->text(), "Settings...");
    EXPECT_EQ(settings_->quitAction()->shortcut(), QKeySequence(QKeySequence::Quit));
    EXPECT_TRUE(gui_->mainWindow()->actions().isEmpty()) << "no flagged action yet";
    const QStringList rows = rowDescriptions();
    for (const char* row : { "Hide UI", "Quit application" })
        EXPECT_TRUE(rows.contains(row)) << row;

    bool shown = false;
    QTimer::singleShot(0, [this, &shown] {
        Qvx::SettingsManager_* dialog = settings_->dialog();
        shown = dialog->isVisible() && dialog->isModal()
            && dialog->findChild<QStackedWidget*>("stackedWidget")->currentWidget() == settings_->shortcuts()->widget();
        dialog->reject();
    });
    settings_->settingsAction()->trigger();
    EXPECT_TRUE(shown);
}

// The user rebinds Hide UI in Edit > Settings...: the new key works in the window at once and is stored.
TEST_F(ApplicationSettingsTest, AKeyChangedInTheDialogWorksAtOnceAndIsStored)
{
    start();
    emit Qvx::K7CoreApplication_::instance()->applicationStarted();
    ASSERT_TRUE(QTest::qWaitFor([this] { return gui_->mainWindow()->isVisible(); }, 5000));
    bool edited = false;
    QTimer::singleShot(0, [this, &edited] {
        Qvx::SettingsManager_* dialog = settings_->dialog();
        QApplication::setActiveWindow(dialog);
        for (QLabel* label : dialog->findChildren<QLabel*>("description")) {
            if (label->text() != "Hide UI")
                continue;
            QWidget* row = label->parentWidget();
            QTest::mouseClick(row->findChild<QToolButton*>("edit"), Qt::LeftButton);
            auto* edit = row->findChild<QLineEdit*>("lineEdit");
            if (QTest::qWaitFor([edit] { return edit->hasFocus(); }, 2000)) {
                QTest::keyClick(edit, Qt::Key_H);
                edited = row->findChild<QLabel*>("binding")->text() == "H";
            }
        }
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    settings_->settingsAction()->trigger();
    ASSERT_TRUE(edited);
    EXPECT_EQ(QSettings().value("Shortcuts/HIDE_UI").toString(), "H");
    QApplication::setActiveWindow(gui_->mainWindow());
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == gui_->mainWindow(); }, 2000));
    QTest::keyClick(gui_->mainWindow(), Qt::Key_H);
    EXPECT_TRUE(gui_->hideUIAction()->isChecked());
    QTest::keyClick(gui_->mainWindow(), Qt::Key_Tab);
    EXPECT_TRUE(gui_->hideUIAction()->isChecked()) << "the default key no longer toggles it";
}

TEST_F(ApplicationSettingsTest, ARestartAskedByTheDialogRestartsTheApplication)
{
    start();
    QStringList launched;
    Qvx::K7GuiApplication_::setRestartLauncher([&launched](const QString& program, const QStringList&) {
        launched << program;
        return true;
    });
    // Only a shown window closes; the window shows once the application has started.
    emit Qvx::K7CoreApplication_::instance()->applicationStarted();
    ASSERT_TRUE(QTest::qWaitFor([this] { return gui_->mainWindow()->isVisible(); }, 5000));
    emit settings_->dialog()->requestApplicationRestart();
    EXPECT_EQ(launched, QStringList { QCoreApplication::applicationFilePath() });
}

TEST_F(ApplicationSettingsTest, TheNoticesAreLoggedWhenTheApplicationHasStarted)
{
    QSettings().setValue("Shortcuts/FIRST", QKeySequence(Qt::Key_K));
    QSettings().setValue("Shortcuts/SECOND", QKeySequence(Qt::Key_K));
    start();
    auto recorder = QSharedPointer<Qvx::RecordingDelegate>::create();
    Qvx::LogManager_::instance()->addDelegate(recorder);
    recorder->taken();
    emit Qvx::K7CoreApplication_::instance()->applicationStarted();
    Qvx::LogManager_::instance()->removeDelegate(recorder);
    QStringList shortcutLines;
    for (const Qvx::Recorded& entry : recorder->taken())
        if (entry.channel == "Shortcut settings" && entry.severity == Qvx::LogSeverity::Error)
            shortcutLines << entry.message;
    EXPECT_EQ(shortcutLines.size(), 1) << shortcutLines.join('\n').toStdString();
}

} // namespace
