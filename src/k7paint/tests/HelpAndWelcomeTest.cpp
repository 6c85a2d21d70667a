// The Help menu, the About dialog, the welcome screen and the sharing site's button on the real main window
// and widgets; every address opened goes to a fake xdg-open.
#include "k7applicationstate/src/ApplicationStateResources.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7paint/src/AboutDialog.h"
#include "k7paint/src/ApplicationSettings.h"
#include "k7paint/src/DebugMenu.h"
#include "k7paint/src/HelpMenu.h"
#include "k7paint/src/K7PaintResources.h"
#include "k7paint/src/StartupRegistrations.h"
#include "k7paint/src/TavrelEcosystem.h"
#include "k7paint/src/WelcomeScreen.h"
#include "k7paint/tests/ModalAnswers.h"
#include "log/src/LogManager.h"
#include "log/tests/RecordingDelegate.h"
#include "platform/src/BuildInfo.h"
#include "platform/tests/FakeXdgOpen.h"
#include "utils/src/FilePaths.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using App = K7CoreApplication_;

// Separators are written as "-", so comparing the list checks the order of the entries and also
// that no separator slipped in between.
QStringList entries(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The text must match exactly, and submenus are not searched: their entries are reached through
// submenu(). The result is null when there is no such entry.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The fake xdg-open is declared first, so it is in place before anything can open an address and
// outlives the widgets. The other members are created in SetUp or by the tests, and TearDown
// releases them in an order that matters.
class HelpAndWelcomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initApplicationStateResources();
        initK7PaintResources();
        registerStyleSearchPaths();
        // Stored settings outlast a test, and the welcome screen's choice is one of them; they are
        // emptied here and again in TearDown so that each test starts from the defaults.
        QSettings().clear();
        App::destroyInstance();
        LogManager_::createInstance();
        // The recorder comes after the log manager's new instance, so that it listens to the one
        // this test logs to.
        recorder = std::make_unique<GlobalRecorder>();
        settings = std::make_unique<ApplicationSettings>();
        gui = std::make_unique<K7GuiApplication_>();
        settings->attach(*gui);
        gui->mainWindow()->show();
        // Past the core application's own start, which a test emits again when it needs it.
        QCoreApplication::processEvents();
        // The "style:" prefix is a Qt search path, so the icon can be found once the search paths
        // have been registered above.
        QApplication::setWindowIcon(QIcon(QStringLiteral("style:k7paint/icons/limnex.svg")));
    }
    void TearDown() override
    {
        // The menu and the welcome plug-in go before the GUI application whose menu and window
        // they use, and the core instance goes after the GUI.
        help.reset();
        welcome.reset();
        gui.reset();
        settings.reset();
        recorder.reset();
        App::destroyInstance();
        QSettings().clear();
    }
    QMenu* helpMenu() const { return gui->menu(K7GuiApplication_::HELP_MENU); }
    QMenu* submenu(const QString& text) const
    {
        // Null both for a missing entry and for an entry that opens no submenu.
        QAction* action = entry(helpMenu(), text);
        return action ? action->menu() : nullptr;
    }

    FakeXdgOpen xdgOpen;
    std::unique_ptr<GlobalRecorder> recorder;
    std::unique_ptr<ApplicationSettings> settings;
    std::unique_ptr<K7GuiApplication_> gui;
    std::unique_ptr<WelcomeScreenPlugin> welcome;
    std::unique_ptr<HelpMenu> help;
};

TEST_F(HelpAndWelcomeTest, TheHelpMenuHoldsItsEntriesInOrderWithSupportAsTheAnchor)
{
    // False turns off the automatic showing; the plug-in is needed here just so that the menu gets
    // its "Welcome Screen" entry.
    welcome = std::make_unique<WelcomeScreenPlugin>(nullptr, false);
    help = std::make_unique<HelpMenu>(nullptr, welcome.get());
    // Without an update checker "Welcome Screen" follows "About".
    EXPECT_EQ(entries(helpMenu()), QStringList({ "About", "Welcome Screen", "Support", "Documentation", "Partners" }));
    EXPECT_EQ(entries(submenu("Support")), QStringList({ "Report Bug", "Export Log", "Give Us Feedback" }));
    EXPECT_EQ(entries(submenu("Documentation")),
        QStringList({ "Online Reference", "Online Shortcuts List", "Shader API", "Scripting API" }));
    EXPECT_EQ(entries(submenu("Partners")), QStringList({ "About Iray...", "About Yebis..." }));
    EXPECT_FALSE(entry(submenu("Support"), "Report Bug")->isEnabled()) << "no bug report dialog yet";
    EXPECT_FALSE(entry(submenu("Partners"), "About Iray...")->isEnabled());
    EXPECT_FALSE(entry(submenu("Partners"), "About Yebis...")->isEnabled());

    // An entry added later goes in front of "Support".
    auto* later = new QAction(QStringLiteral("Later"), help.get());
    gui->addActionToMenu(K7GuiApplication_::HELP_MENU, later, K7GuiApplication_::INSERT);
    EXPECT_EQ(entries(helpMenu()).indexOf("Later"), entries(helpMenu()).indexOf("Support") - 1);

    // The online pages and the installed documentation open in the desktop's handler.
    entry(submenu("Documentation"), "Online Reference")->trigger();
    entry(submenu("Documentation"), "Online Shortcuts List")->trigger();
    entry(submenu("Support"), "Give Us Feedback")->trigger();
    entry(submenu("Documentation"), "Scripting API")->trigger();
    QStringList opened = xdgOpen.waitForOpened(4);
    opened.sort();
    const QString domain = QCoreApplication::organizationDomain();
    ASSERT_EQ(opened.size(), 4) << opened.join('\n').toStdString();
    EXPECT_TRUE(opened[0].startsWith("file://") && opened[0].endsWith("/javascript-doc/index.html"))
        << opened[0].toStdString();
    EXPECT_EQ(opened[1], QStringLiteral("https://docs.%1/documentation/display/TLDOC/Shortcuts").arg(domain));
    EXPECT_EQ(opened[2], QStringLiteral("https://docs.%1/documentation/display/TLDOC/Tavrel+Limnex").arg(domain));
    EXPECT_EQ(opened[3], QStringLiteral("https://feedback.%1/").arg(domain));

    // With the partners' dialogs, their entries work.
    help.reset();
    gui = std::make_unique<K7GuiApplication_>();
    int partners = 0;
    HelpMenuDialogs dialogs;
    // Just one of the dialogs is given; an entry is enabled by having its function, and triggering
    // it calls that function once.
    dialogs.irayAbout = [&partners](QWidget*) { ++partners; };
    help = std::make_unique<HelpMenu>(nullptr, nullptr, dialogs);
    EXPECT_EQ(entries(helpMenu()).first(), "About");
    EXPECT_EQ(entries(helpMenu())[1], "Support") << "no welcome screen entry without its plug-in";
    ASSERT_TRUE(entry(submenu("Partners"), "About Iray...")->isEnabled());
    entry(submenu("Partners"), "About Iray...")->trigger();
    EXPECT_EQ(partners, 1);
}

TEST_F(HelpAndWelcomeTest, ExportLogCopiesTheLogOverTheChosenFile)
{
    // The blank of the product name and the dots and plus of the version stay.
    const QString name = HelpMenu::defaultLogFileName();
    EXPECT_EQ(name, QStringLiteral("Log_Tavrel Limnex_%1.txt").arg(Platform::BuildInfo::fullVersion()));
    // A run of forbidden characters becomes a single replacement: "*?" gives one "_" and the four
    // characters after "b" give another, while the dots, the plus and the existing underscores
    // stay.
    QString withForbidden = QStringLiteral("Log_a*?b\"<>|c_1.0+2.txt");
    EXPECT_EQ(sanitizeFileName(withForbidden, 0, "_"), "Log_a_b_c_1.0+2.txt");

    QTemporaryDir dir;
    const QString target = dir.filePath("exported.txt");
    {
        // The inner scope closes the file, which flushes it, so the export meets a complete older
        // file to replace.
        QFile existing(target);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("an older export");
    }
    help = std::make_unique<HelpMenu>(nullptr, nullptr);
    QString caption;
    QStringList filters;
    {
        ModalAnswers answers;
        // The answer is queued before the entry is triggered, because the trigger does not return
        // until the dialog has closed. Caption and filters are copied out here, as the dialog is
        // no longer there to be asked afterwards.
        answers.then("QFileDialog", [&](QWidget* widget) {
            auto* chooser = qobject_cast<QFileDialog*>(widget);
            caption = chooser->windowTitle();
            filters = chooser->nameFilters();
            // The overwrite was confirmed in the dialog.
            chooser->setOption(QFileDialog::DontConfirmOverwrite);
            ModalAnswers::acceptFiles(chooser, { target });
        });
        entry(submenu("Support"), "Export Log")->trigger();
        answers.finish();
        EXPECT_TRUE(answers.done());
        EXPECT_TRUE(answers.unexpected.isEmpty()) << answers.unexpected.join(',').toStdString();
    }
    EXPECT_EQ(caption, "Export log");
    EXPECT_EQ(filters, QStringList({ "Log files (*.txt)" }));
    QFile log(App::instance()->logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QFile exported(target);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // Both files are compared whole. A line logged between the export and this reading would be in
    // the log but not in the copy, so nothing that logs should be added in between.
    EXPECT_EQ(exported.readAll(), log.readAll()) << "the older file is replaced";

    // A log that cannot be read: a warning, and the target is gone rather than half-written.
    EXPECT_FALSE(exportLogFile(dir.filePath("no-log.txt"), target));
    bool warned = false;
    // One recorded line must have both the channel and the severity; a warning from elsewhere does
    // not count.
    for (const Recorded& line : recorder->recorder->taken())
        warned = warned || (line.channel == "Help menu" && line.severity == LogSeverity::Warning);
    EXPECT_TRUE(warned);
}

TEST_F(HelpAndWelcomeTest, TheAboutDialogShowsTheBuildCopiesItAndOpensTheCredits)
{
    const QString revision = Platform::BuildInfo::sourcesVersion();
    for (const bool enhanced : { false, true }) {
        SCOPED_TRACE(enhanced);
        // The variable is set just while the dialog is constructed, so the constructor must read
        // it, and it does not leak into the next dialog or test.
        if (enhanced)
            qputenv("QVX_LIMNEX_ENHANCED_ABOUT", "");
        AboutDialog dialog;
        qunsetenv("QVX_LIMNEX_ENHANCED_ABOUT");
        dialog.show();
        // The later clicks and height checks need a window that is really on screen with its final
        // geometry.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), "Tavrel Limnex");
        EXPECT_EQ(dialog.findChild<QLabel*>("appName")->text(), "Tavrel Limnex");
        const QString version = dialog.findChild<QLabel*>("appVersion")->text();
        // The version name is optional: with one, the label adds it in parentheses; without one,
        // no empty parentheses may remain.
        EXPECT_EQ(version,
            Platform::BuildInfo::softwareVersionName().isEmpty()
                ? QStringLiteral("Version %1").arg(Platform::BuildInfo::softwareVersion())
                : QStringLiteral("Version %1 (%2)")
                      .arg(Platform::BuildInfo::softwareVersion(), Platform::BuildInfo::softwareVersionName()));
        const QString build = dialog.findChild<QLabel*>("buildNumber")->text();
        EXPECT_TRUE(build.startsWith(QStringLiteral("Build %1 - ").arg(Platform::BuildInfo::buildNumber())));
        // The label holds an https link in the enhanced form and none in the plain one. The
        // revision itself must appear in both.
        EXPECT_EQ(build.contains("<a href=\"https://"), enhanced) << build.toStdString();
        EXPECT_TRUE(build.contains(revision));
        EXPECT_FALSE(dialog.findChild<QLabel*>("appIcon")->pixmap(Qt::ReturnByValue).isNull());

        QTest::mouseClick(dialog.findChild<QPushButton*>("copyVersionButton"), Qt::LeftButton);
        // The copied text is plain in both forms: the version without its name, then the build and
        // the revision on a second line, with no link markup.
        EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("Tavrel Limnex, version %1\nBuild %2 - %3")
                .arg(Platform::BuildInfo::softwareVersion())
                .arg(Platform::BuildInfo::buildNumber())
                .arg(revision));

        // Credits below, 200 pixels more; pressed again, the former height.
        auto* credits = dialog.findChild<QTextBrowser*>("credits");
        EXPECT_TRUE(credits->isHidden());
        // Either name of the library is accepted, so the check does not depend on how the credits
        // spell it.
        EXPECT_TRUE(credits->toPlainText().contains("Assimp") || credits->toPlainText().contains("Asset Import"));
        // The height is taken before the first press and compared after both: a dialog 400 high
        // must become 500 plus 100, that is 600, and then 400 again. A change that is not undone
        // exactly would make the dialog grow with each use.
        const int height = dialog.geometry().height();
        auto* button = dialog.findChild<QPushButton*>("creditsButton");
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(credits->isVisible());
        EXPECT_EQ(dialog.geometry().height(), height + 200);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(credits->isHidden());
        EXPECT_EQ(dialog.geometry().height(), height);
    }
    // A relative link opens the file beside the credits; an absolute one as it is.
    AboutDialog dialog;
    auto* credits = dialog.findChild<QTextBrowser*>("credits");
    // The signal is emitted directly, so the test does not depend on where a link stands in the
    // credits, and the dialog need not be shown.
    emit credits->anchorClicked(QUrl("licenses.txt"));
    emit credits->anchorClicked(QUrl("https://www.assimp.org/"));
    QStringList opened = xdgOpen.waitForOpened(2);
    opened.sort();
    ASSERT_EQ(opened.size(), 2);
    // Sorting puts the "file:" address first. The relative name must be resolved against the
    // licenses folder and not the working directory, and the file must really exist there.
    EXPECT_EQ(QUrl(opened[0]).toLocalFile(), QDir(AboutDialog::licensesFolder()).absoluteFilePath("licenses.txt"));
    EXPECT_TRUE(QFileInfo::exists(QUrl(opened[0]).toLocalFile()));
    EXPECT_EQ(opened[1], "https://www.assimp.org/");
}

TEST_F(HelpAndWelcomeTest, TheWelcomeScreenShowsAfterTheStartUnlessDeclinedAndRemembersTheChoice)
{
    // Shown two turns after the start; the box ticked and Escape: stored, however it closed.
    welcome = std::make_unique<WelcomeScreenPlugin>(nullptr, true);
    {
        ModalAnswers answers;
        // The handler runs while the dialog is modal. Escape rejects the dialog, so this also
        // proves that the choice is not tied to accepting it.
        answers.then("WelcomeScreen", [](QWidget* widget) {
            EXPECT_EQ(widget->windowTitle(), "Welcome to Tavrel Limnex");
            auto* box = widget->findChild<QCheckBox*>("dontDisplayAgain");
            EXPECT_FALSE(box->isChecked());
            box->setChecked(true);
            QTest::keyClick(widget, Qt::Key_Escape);
        });
        // The application's own start signal was used up in SetUp, before this plug-in existed, so
        // it is emitted again.
        emit App::instance()->applicationStarted();
        // The screen comes up from the event loop, not within the signal. Waiting for the answer
        // alone is not enough: the dialog must also have closed before the stored choice is read
        // below.
        ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.done() && !QApplication::activeModalWidget(); }));
        answers.finish();
        EXPECT_TRUE(answers.unexpected.isEmpty()) << answers.unexpected.join(',').toStdString();
    }
    EXPECT_EQ(QSettings().value(WelcomeScreenPlugin::dontDisplayKey()).toBool(), true);

    // Declined: nothing at the next start, but the Help menu's entry shows it, ticked; unticked, it comes back.
    {
        ModalAnswers answers;
        emit App::instance()->applicationStarted();
        // The wait gives the event loop far more than the two turns after which the screen would
        // show. A dialog that did appear would be listed as unexpected, since no answer was
        // queued.
        QTest::qWait(100);
        answers.finish();
        EXPECT_TRUE(answers.unexpected.isEmpty()) << "no dialog: " << answers.unexpected.join(',').toStdString();
    }
    help = std::make_unique<HelpMenu>(nullptr, welcome.get());
    {
        ModalAnswers answers;
        answers.then("WelcomeScreen", [](QWidget* widget) {
            auto* box = widget->findChild<QCheckBox*>("dontDisplayAgain");
            // The menu entry ignores the stored choice when deciding whether to show the screen,
            // but the box still reflects it.
            EXPECT_TRUE(box->isChecked());
            box->setChecked(false);
            QTest::mouseClick(widget->findChild<QPushButton*>("pushButton"), Qt::LeftButton);
        });
        // No waiting is needed here, unlike after the start: the entry shows the screen modally
        // and returns when it has closed.
        entry(helpMenu(), "Welcome Screen")->trigger();
        answers.finish();
        EXPECT_TRUE(answers.done());
    }
    // Unticking must write the choice back as false, or the screen could not return at the next
    // start.
    EXPECT_EQ(QSettings().value(WelcomeScreenPlugin::dontDisplayKey()).toBool(), false);

    // A scripted run (no automatic showing) stays quiet.
    welcome = std::make_unique<WelcomeScreenPlugin>(nullptr, false);
    {
        ModalAnswers answers;
        // The stored choice now allows the screen, so the silence here comes from the plug-in's
        // false argument and not from the setting.
        emit App::instance()->applicationStarted();
        QTest::qWait(100);
        answers.finish();
        EXPECT_TRUE(answers.unexpected.isEmpty());
    }
}

TEST_F(HelpAndWelcomeTest, TheWelcomeScreensButtonsOpenTheirPagesAndTheBannerFollowsItsHeight)
{
    WelcomeScreen screen(nullptr, nullptr, false);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    const char* links[] = { "tutorials", "doc", "website", "forums", "moreSamples" };
    // The buttons are found by object name, so these names must stay the same in the dialog. An
    // icon that fails to load leaves the button's icon null and is reported with that name.
    for (const char* name : links) {
        auto* button = screen.findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_TRUE(screen.isVisible()) << "the links leave it open";
    QStringList opened = xdgOpen.waitForOpened(5);
    const QString domain = QCoreApplication::organizationDomain();
    opened.sort();
    EXPECT_EQ(opened,
        QStringList({ QStringLiteral("https://docs.%1/documentation/display/TLDOC/Tavrel+Limnex").arg(domain),
            QStringLiteral("https://forum.%1/").arg(domain), QStringLiteral("https://share.%1/samples").arg(domain),
            QStringLiteral("https://tutorials.%1/").arg(domain), QStringLiteral("https://www.%1/").arg(domain) }));

    auto* banner = screen.findChild<QLabel*>("banner");
    ASSERT_FALSE(banner->pixmap(Qt::ReturnByValue).isNull());
    // The resize reaches the label through layout and events, so the test polls until the picture
    // is as high as the label, rather than checking at once.
    screen.resize(screen.width(), screen.height() + 150);
    ASSERT_TRUE(QTest::qWaitFor([banner] { return banner->pixmap(Qt::ReturnByValue).height() == banner->height(); }));

    // "Start Painting" closes it; without project management nothing more happens.
    QTest::mouseClick(screen.findChild<QToolButton*>("samples"), Qt::LeftButton);
    EXPECT_FALSE(screen.isVisible());
    // The button accepts the dialog, where Escape would reject it.
    EXPECT_EQ(screen.result(), QDialog::Accepted);
}

TEST_F(HelpAndWelcomeTest, TheShareButtonSignsInWithTheTokenEncodedInItsValue)
{
    // The lambda captures the token by reference, so the site object must ask for it at each
    // click: the first click finds it empty, the second finds the value set in between.
    QString token;
    TavrelEcosystem ecosystem([&token] { return token; });
    // The button exists on the toolbar once the object above has been built, hence this order.
    auto* button = gui->toolBar(K7GuiApplication_::PLUGINS_TOOLBAR)->findChild<QToolButton*>("share_open_browser");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ecosystem.shareAction()->toolTip(), "Tavrel Share website");
    QTest::mouseClick(button, Qt::LeftButton);
    // These characters have a meaning in an address: a bare "&" would end the value and a "+" can
    // be read as a blank. Encoded, "&" is %26, "=" is %3D, the blank %20, "+" %2B and "/" %2F.
    token = "a&b=c d+/";
    QTest::mouseClick(button, Qt::LeftButton);
    const QString domain = QCoreApplication::organizationDomain();
    QStringList opened = xdgOpen.waitForOpened(2);
    opened.sort();
    // The address with the empty value is a prefix of the other, so sorting puts it first,
    // whichever arrived first.
    EXPECT_EQ(opened,
        QStringList({ QStringLiteral("https://share.%1/user_session/new?quarvex_auth=").arg(domain),
            QStringLiteral("https://share.%1/user_session/new?quarvex_auth=a%26b%3Dc%20d%2B%2F").arg(domain) }));
    // Decoding the query gives back the exact token, which shows that it was encoded once and not
    // twice.
    EXPECT_EQ(QUrlQuery(QUrl(opened[1])).queryItemValue("quarvex_auth", QUrl::FullyDecoded), token);
}

// With --debug, "Debug" stands just left of Help; "Save UI state..." writes the default-layout files into the
// chosen folder, nothing when cancelled; "Dump project" without a project writes nothing.
TEST_F(HelpAndWelcomeTest, TheDebugMenuStandsLeftOfHelpAndSavesTheLayouts)
{
    DebugMenu debug;
    QStringList bar;
    // An action without a menu adds an empty name, so that the positions in the list remain those
    // in the menu bar.
    for (QAction* action : gui->mainWindow()->menuBar()->actions())
        bar << (action->menu() ? action->menu()->objectName() : QString());
    const int helpAt = bar.indexOf(helpMenu()->objectName());
    // Greater than zero, not just found, because the next check reads the entry before it.
    ASSERT_GT(helpAt, 0) << bar.join(',').toStdString();
    EXPECT_EQ(bar[helpAt - 1], "debug");
    EXPECT_EQ(
        entries(debug.menu()), QStringList({ "Crash", "Unrecoverable error", "Save UI state...", "Dump project" }));

    QTemporaryDir dir;
    // The layouts go into a subfolder, which keeps them apart from the files looked for in the
    // outer folder at the end.
    const QString folder = dir.filePath("layouts");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        ModalAnswers answers;
        // An empty path stands for a cancelled file dialog.
        answers.thenFile(QString());
        entry(debug.menu(), "Save UI state...")->trigger();
        answers.finish();
        EXPECT_TRUE(answers.done());
    }
    EXPECT_TRUE(QDir(folder).isEmpty()) << "cancelled: nothing written";
    {
        ModalAnswers answers;
        answers.then("QFileDialog", [folder](QWidget* widget) {
            EXPECT_EQ(widget->windowTitle(), "Save UI state to file: select folder");
            ModalAnswers::acceptFiles(qobject_cast<QFileDialog*>(widget), { folder });
        });
        entry(debug.menu(), "Save UI state...")->trigger();
        answers.finish();
        EXPECT_TRUE(answers.done());
        EXPECT_TRUE(answers.unexpected.isEmpty()) << answers.unexpected.join(',').toStdString();
    }
    // There is one file per mode. The base name of the mode's default file is kept and its folder
    // replaced by the chosen one.
    for (const K7MainWindow::UIMode mode : { K7MainWindow::EDITION_MODE, K7MainWindow::VISUALISATION_MODE })
        EXPECT_TRUE(
            QFileInfo::exists(QDir(folder).filePath(QFileInfo(K7MainWindow::defaultStateFileName(mode)).fileName())))
            << K7MainWindow::defaultStateFileName(mode).toStdString();

    entry(debug.menu(), "Dump project")->trigger();
    // Listing with QDir::Files leaves out the "layouts" subfolder, so the layouts saved above do
    // not count as a dump.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no project, no dump";
}

} // namespace
} // namespace Qvx::test
