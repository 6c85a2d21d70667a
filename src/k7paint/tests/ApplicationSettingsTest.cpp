/*
 * Runs the preferences, the main window and the wiring between them in one process and checks what
 * a user would notice: shortcuts, language, camera speeds, colours, the preview shader, a restart
 * and the start-up notices. A test writes the QSettings values it needs and then calls start(),
 * because stored values are taken up while the settings and the window are made. A modal dialog is
 * driven from a zero timer queued before the action that opens it. Translators, restart launcher
 * and QSettings outlive a test, so SetUp and TearDown reset them.
 */
#include "k7paint/src/ApplicationSettings.h"

#include "archive/src/FileSystemArchive.h"
#include "k7applicationstate/src/ApplicationStateResources.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7paint/src/StartupRegistrations.h"
#include "k7settings/src/GeneralSettings.h"
#include "k7settings/src/Language.h"
#include "k7settings/src/SettingsManager.h"
#include "k7settings/src/ShortcutSettings.h"
#include "k7widgets/src/ColorButton.h"
#include "log/tests/RecordingDelegate.h"
#include "painteditor/src/BackgroundColorSource.h"
#include "painteditor/src/PaintViewerCoreServices.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "resourcesview/src/DropZoneWidget.h"
#include "shaders/src/ResourceShader.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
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
        // Resources and style search paths come before any window, which may look up its icons
        // through them.
        Qvx::initApplicationStateResources();
        Qvx::registerStyleSearchPaths();
        QSettings().clear();
        // Drops a core application left by an earlier test, so that start() works with a fresh
        // one.
        Qvx::K7CoreApplication_::destroyInstance();
    }
    // Called by the tests themselves and not by SetUp, which leaves them room to store settings
    // first.
    void start()
    {
        settings_ = std::make_unique<Qvx::ApplicationSettings>();
        gui_ = std::make_unique<Qvx::K7GuiApplication_>();
        settings_->attach(*gui_);
    }
    void TearDown() override
    {
        // The window goes before the settings that were attached to it, the reverse of start().
        gui_.reset();
        settings_.reset();
        // Back to the untranslated texts: no file ends with "en.qm".
        Qvx::installTranslations(Qvx::installedTranslators, QStringLiteral("en"));
        // The launcher is static, and a test's lambda refers to a local list, so it must not
        // survive the test.
        Qvx::K7GuiApplication_::setRestartLauncher({});
        QApplication::setQuitOnLastWindowClosed(false);
        QSettings().clear();
    }
    // Reads the texts straight from the shortcuts page; the dialog need not be open.
    QStringList rowDescriptions() const
    {
        QStringList texts;
        for (QLabel* label : settings_->shortcuts()->widget()->findChildren<QLabel*>("description"))
            texts << label->text();
        return texts;
    }

    // Declared before the window, so that even without TearDown the window would be destroyed
    // first.
    std::unique_ptr<Qvx::ApplicationSettings> settings_;
    std::unique_ptr<Qvx::K7GuiApplication_> gui_;
};

TEST_F(ApplicationSettingsTest, TheWindowsShortcutsAreTheUsersAndEditSettingsOpensTheGeneralPage)
{
    // Stored before start(), so the action gets H as it is registered and not its default key.
    QSettings().setValue("Shortcuts/HIDE_UI", QKeySequence(Qt::Key_H));
    start();
    EXPECT_EQ(gui_->hideUIAction()->shortcut(), QKeySequence(Qt::Key_H)) << "the stored value wins";
    QMenu* edit = gui_->menu(Qvx::K7GuiApplication_::EDIT_MENU);
    // Undo, Redo, a separator and Settings..., in this order.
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
    // Triggering the action blocks in the modal dialog's own event loop. The timer fires inside
    // that loop, checks the dialog and closes it, which lets trigger() return.
    QTimer::singleShot(0, [this, &shown] {
        Qvx::SettingsManager_* dialog = settings_->dialog();
        // The general page is the current one, and row 1 of the list is the shortcuts page.
        shown = dialog->isVisible() && dialog->isModal()
            && dialog->findChild<QStackedWidget*>("stackedWidget")->currentWidget() == settings_->general()->widget()
            && dialog->findChild<QListWidget*>("listWidget")->item(1)->text() == settings_->shortcuts()->title();
        dialog->reject();
    });
    settings_->settingsAction()->trigger();
    EXPECT_TRUE(shown);
}

// The user rebinds Hide UI in Edit > Settings...: the new key works in the window at once and is stored.
TEST_F(ApplicationSettingsTest, AKeyChangedInTheDialogWorksAtOnceAndIsStored)
{
    start();
    // No real start-up runs here, so the signal that makes the window appear is emitted by hand.
    emit Qvx::K7CoreApplication_::instance()->applicationStarted();
    ASSERT_TRUE(QTest::qWaitFor([this] { return gui_->mainWindow()->isVisible(); }, 5000));
    bool edited = false;
    QTimer::singleShot(0, [this, &edited] {
        Qvx::SettingsManager_* dialog = settings_->dialog();
        // Key events need a focused widget, and focus needs an active window, which a test run may
        // not get by itself.
        QApplication::setActiveWindow(dialog);
        dialog->findChild<QListWidget*>("listWidget")->setCurrentRow(1);
        // A row has no name of its own; it is found by its description label, whose parent holds
        // the button, the line edit and the binding.
        for (QLabel* label : dialog->findChildren<QLabel*>("description")) {
            if (label->text() != "Hide UI")
                continue;
            QWidget* row = label->parentWidget();
            QTest::mouseClick(row->findChild<QToolButton*>("edit"), Qt::LeftButton);
            auto* edit = row->findChild<QLineEdit*>("lineEdit");
            // If the focus does not arrive within two seconds, edited stays false. OK is still
            // clicked below, so the test fails at its assertion instead of hanging in the dialog.
            if (QTest::qWaitFor([edit] { return edit->hasFocus(); }, 2000)) {
                QTest::keyClick(edit, Qt::Key_H);
                edited = row->findChild<QLabel*>("binding")->text() == "H";
            }
        }
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    settings_->settingsAction()->trigger();
    // trigger() has returned, so the dialog is closed and the value is final.
    ASSERT_TRUE(edited);
    EXPECT_EQ(QSettings().value("Shortcuts/HIDE_UI").toString(), "H");
    // The shortcut belongs to the main window, which must be active again before it can react to
    // keys.
    QApplication::setActiveWindow(gui_->mainWindow());
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == gui_->mainWindow(); }, 2000));
    QTest::keyClick(gui_->mainWindow(), Qt::Key_H);
    EXPECT_TRUE(gui_->hideUIAction()->isChecked());
    // Had Tab still been bound, this press would have switched the action off again.
    QTest::keyClick(gui_->mainWindow(), Qt::Key_Tab);
    EXPECT_TRUE(gui_->hideUIAction()->isChecked()) << "the default key no longer toggles it";
}

// The stored language is installed before the window is made, from the French file built beside the program.
TEST_F(ApplicationSettingsTest, TheStoredLanguageTranslatesTheMenus)
{
    // English comes second, so the round also shows that nothing of the French one remains.
    const std::pair<const char*, const char*> cases[] = { { "fr", "Fichier" }, { "en", "File" } };
    for (const auto& [code, title] : cases) {
        QSettings().setValue("General/UI_LANGUAGE", code);
        start();
        EXPECT_EQ(gui_->menu(Qvx::K7GuiApplication_::FILE_MENU)->title(), title) << code;
        EXPECT_EQ(settings_->general()->selectedLanguage(), code);
        // The same teardown as at the end of a test, because the next round calls start() again.
        gui_.reset();
        settings_.reset();
        Qvx::installTranslations(Qvx::installedTranslators, QStringLiteral("en"));
    }
}

// The General page is the live source of the viewers' camera speeds and the background's colours.
TEST_F(ApplicationSettingsTest, TheViewersReadTheGeneralPage)
{
    QSettings().setValue("General/ROTATION_SPEED", 8.0);
    start();
    const Qvx::PaintViewerCoreServices& viewers = Qvx::PaintViewerCoreServices::installed();
    ASSERT_TRUE(viewers.cameraSensitivities);
    // The settings were cleared and just the rotation speed stored: 8.0 comes from the store,
    // while -1.0 and 1.0 are the page's values without a stored entry.
    EXPECT_EQ(viewers.cameraSensitivities(), (std::array<double, 3> { 8.0, -1.0, 1.0 }));
    ASSERT_TRUE(viewers.keyboardHelperEnabled && viewers.keyboardHelperEnabled());
    Qvx::BackgroundColorSource* colors = Qvx::BackgroundColorSource::installed();
    ASSERT_NE(colors, nullptr);
    // Created before the colour is set, as the spy counts just the signals sent after its
    // construction.
    QSignalSpy changed(colors, &Qvx::BackgroundColorSource::backgroundColorChanged);
    settings_->general()->widget()->findChild<Qvx::ColorButton*>("topBackgroundColor")->setColor(QColor(0, 0, 255));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(colors->topBackgroundColor(), QColor(0, 0, 255));
    // Changing the top colour leaves the bottom one at its default.
    EXPECT_EQ(colors->bottomBackgroundColor(), QColor(36, 36, 37));
    // Destroyed before the window this time, to see that the global colour source and camera
    // callback are withdrawn with the settings that supplied them.
    settings_.reset();
    EXPECT_EQ(Qvx::BackgroundColorSource::installed(), nullptr);
    EXPECT_FALSE(Qvx::PaintViewerCoreServices::installed().cameraSensitivities);
}

// The page's preview-shader zone takes shaders only: one picked becomes the stored archive URL and needs a
// restart; the zone's clear button goes back to the default shader.
TEST_F(ApplicationSettingsTest, ThePreviewShaderZoneTakesAShaderAndClearsBackToTheDefault)
{
    QSettings().setValue("General/PREVIEW_SHADER_URL", QString()); // saved once with the default shader
    start();
    auto* zone = settings_->general()->widget()->findChild<Qvx::DropZoneWidget*>("shaderSelect");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->resourcesFilterName(), "Shaders picker");
    EXPECT_EQ(zone->title(), "Select a preview shader");
    EXPECT_EQ(zone->text(), "(default)");
    // With the default shader in use there is nothing to clear.
    EXPECT_FALSE(zone->isClearable());

    QTemporaryDir dir;
    // The archive is declared before the context that uses it, and the context is removed at the
    // end of the test while the archive still exists.
    Qvx::FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), Qvx::AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    Qvx::ResourceContext* shelf = Qvx::ResourcesManager_::instance()->createContext("settingsshelf", &folder);
    {
        // The owners release the shader and the scene at the end of this block, before their
        // context is removed.
        const Qvx::Owner<Qvx::ResourceShader> shader = Qvx::ownResource(new Qvx::ResourceShader(
            QStringLiteral("tinted"), QUrl::fromLocalFile(dir.filePath("tinted.glsl")), shelf, QByteArray("1")));
        const Qvx::Owner<Qvx::ResourceScene> scene = Qvx::ownResource(
            new Qvx::ResourceScene(QStringLiteral("box"), QUrl::fromLocalFile(dir.filePath("box.fbx")), shelf));

        // Emitting the zone's signal stands in for a pick by the user. The scene goes first, while
        // the default is still set, so a wrongly accepted one would show in both the URL and the
        // text.
        emit zone->resourceSelected(scene.get());
        EXPECT_EQ(settings_->general()->previewShaderUrl(), QString()) << "a scene is not a shader";
        EXPECT_EQ(zone->text(), "(default)");

        emit zone->resourceSelected(shader.get());
        const QString url = shader->resourceUrl().toArchiveUrl().toString();
        // Guards the comparison below, which an empty URL would also pass if the shader had been
        // ignored.
        ASSERT_FALSE(url.isEmpty());
        EXPECT_EQ(settings_->general()->previewShaderUrl(), url);
        EXPECT_EQ(zone->text(), "tinted");
        EXPECT_TRUE(zone->isClearable());
        {
            // The caller owns the QSettings object. It is destroyed with this block, and the value
            // is then read back through a separate one.
            const std::unique_ptr<QSettings> stored(Qvx::SettingsManager_::settingsFor(settings_->general()));
            EXPECT_FALSE(settings_->general()->save(*stored)) << "a new preview shader needs a restart";
        }
        EXPECT_EQ(QSettings().value("General/PREVIEW_SHADER_URL").toString(), url);
    }
    // The page is the dialog's first.
    QWidget* dialog = zone->window();
    // A child widget counts as visible only when its window is shown, and the clear button's
    // visibility is checked next.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* clear = zone->findChild<QToolButton*>("clear");
    ASSERT_TRUE(clear && clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(settings_->general()->previewShaderUrl(), QString());
    EXPECT_EQ(zone->text(), "(default)");
    // The dialog is still shown, so the button itself must have been hidden.
    EXPECT_FALSE(clear->isVisible());
    dialog->hide();
    Qvx::ResourcesManager_::instance()->removeContext(shelf);
}

TEST_F(ApplicationSettingsTest, ARestartAskedByTheDialogRestartsTheApplication)
{
    start();
    QStringList launched;
    // Records the program instead of starting a second process; returning true reports a
    // successful launch.
    Qvx::K7GuiApplication_::setRestartLauncher([&launched](const QString& program, const QStringList&) {
        launched << program;
        return true;
    });
    // Only a shown window closes; the window shows once the application has started.
    emit Qvx::K7CoreApplication_::instance()->applicationStarted();
    ASSERT_TRUE(QTest::qWaitFor([this] { return gui_->mainWindow()->isVisible(); }, 5000));
    // The request closes the window and launches the program again. The list must hold this test
    // program's own path exactly once.
    emit settings_->dialog()->requestApplicationRestart();
    EXPECT_EQ(launched, QStringList { QCoreApplication::applicationFilePath() });
}

TEST_F(ApplicationSettingsTest, TheNoticesAreLoggedWhenTheApplicationHasStarted)
{
    // Two stored bindings share the key K, a conflict that should be reported as one error and not
    // one per binding.
    QSettings().setValue("Shortcuts/FIRST", QKeySequence(Qt::Key_K));
    QSettings().setValue("Shortcuts/SECOND", QKeySequence(Qt::Key_K));
    start();
    auto recorder = QSharedPointer<Qvx::RecordingDelegate>::create();
    Qvx::LogManager_::instance()->addDelegate(recorder);
    // Called before the signal with its result dropped, so that the lines examined below are those
    // of the start.
    recorder->taken();
    emit Qvx::K7CoreApplication_::instance()->applicationStarted();
    Qvx::LogManager_::instance()->removeDelegate(recorder);
    QStringList shortcutLines;
    // Other channels may log during the start too, so just the errors of the shortcut settings are
    // counted.
    for (const Qvx::Recorded& entry : recorder->taken())
        if (entry.channel == "Shortcut settings" && entry.severity == Qvx::LogSeverity::Error)
            shortcutLines << entry.message;
    EXPECT_EQ(shortcutLines.size(), 1) << shortcutLines.join('\n').toStdString();
}

} // namespace
