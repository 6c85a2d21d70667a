// A user of the previous major version starts this one: its settings come over at once, its documents
// folder moves when the user says Yes, and each question is asked once; read back with crudini.
#include "k7paint/tests/app/AppProcess.h"

#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

using namespace Qvx::apptest;

// Returns std::string so that gtest compares and prints it directly. The checks below count on a
// key that is not in the file reading as empty.
std::string valueOf(const PrivateHome& home, const QString& section, const QString& key)
{
    return settingOf(home.config(), section, key).toStdString();
}

// Each case seeds a fresh home with old settings and folders, starts the application once, answers
// the question if it shows, quits, then reads the new settings and the folders.
TEST(TavrelLimnex, ThePreviousVersionsSettingsAndDocumentsComeOverOnce)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    const QString question = QStringLiteral("^Import user data from Tavrel Limnex 2$");
    const struct
    {
        const char* what;
        QStringList arguments;
        // With the new folder already in place no question is expected, and the flag must still be
        // recorded as "false".
        bool newFolderExists;
        const char* answer; // the keys pressed in the question, none when none is expected
        // Null in the unattended case: nobody was asked, so the flag must read as empty, not as
        // "false".
        QString userDocFlag;
        bool moved;
    } cases[] = {
        { "moved", {}, false, "alt+y", "true", true },
        { "declined", {}, false, "alt+n", "false", false },
        { "already there", {}, true, nullptr, "false", false },
        { "unattended", { QStringLiteral("--test-dependencies") }, false, nullptr, QString(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateHome home;
        const QString documents = home.home() + QStringLiteral("/Documents");
        const QString oldFolder = documents + QStringLiteral("/Tavrel Limnex 2");
        const QString newFolder = documents + QStringLiteral("/Quarvex/Tavrel Limnex");
        // Shares the old folder's name as a prefix. A plain text replacement would turn it into
        // "/Quarvex/Tavrel Limnex backup/wood" under Documents. It is only a path in the settings
        // and is not created on disk.
        const QString sibling = documents + QStringLiteral("/Tavrel Limnex 2 backup/wood");
        ASSERT_TRUE(QDir().mkpath(oldFolder + QStringLiteral("/assets/wood")));
        if (c.newFolderExists) {
            ASSERT_TRUE(QDir().mkpath(newFolder));
        }
        {
            // The inner scope matters: the destructor writes the file out, which has to happen
            // before the application starts.
            QSettings old(home.config() + QStringLiteral("/Quarvex/Tavrel Limnex 2.conf"), QSettings::IniFormat);
            old.setValue(QStringLiteral("lastVersionSeen"), QStringLiteral("2.6"));
            old.setValue(QStringLiteral("statistics/runs"), 5); // skipped whatever the case
            // QSettings takes the part before the first slash as the INI section and writes later
            // slashes as backslashes, so this is read back as "camera\fov" in [Viewer].
            old.setValue(QStringLiteral("Viewer/camera/fov"), 45);
            old.beginGroup(QStringLiteral("Shelf"));
            old.beginWriteArray(QStringLiteral("pathInfos"));
            // The first two are the built-in shelves, expected to be dropped. "Shelf" differs from
            // "shelf" only in case and must survive.
            const QStringList names = { "shelf", "quarvex", "Shelf", "mine", "inside", "sibling" };
            const QStringList paths = { "/opt/shelf", "/opt/quarvex", oldFolder + "/Shelf", oldFolder,
                oldFolder + "/assets/wood", sibling };
            for (int i = 0; i < names.size(); ++i) {
                old.setArrayIndex(i);
                old.setValue(QStringLiteral("name"), names[i]);
                old.setValue(QStringLiteral("path"), paths[i]);
                old.setValue(QStringLiteral("disabled"), false);
            }
            old.endArray();
            old.setValue(QStringLiteral("writableShelf"), QStringLiteral("mine"));
            old.endGroup();
        }

        DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH), c.arguments, home.environment(), 120);
        const QString mainTitle = QStringLiteral("^Tavrel Limnex [0-9.]+$");
        bool asked = false;
        QString window;
        waitUntil(
            [&] {
                // An application that has ended will show no window; stop polling and let the
                // checks below report it.
                if (!app.running())
                    return true;
                const QString box = app.windows(question).value(0);
                // The box can still be listed on the next poll, so `asked` keeps the keys from
                // being sent twice.
                if (!box.isEmpty() && c.answer && !asked) {
                    asked = true;
                    DrivenApplication::press(box, QString::fromLatin1(c.answer));
                } else if (!box.isEmpty() && !c.answer) {
                    asked = true; // unexpected: fails below
                    DrivenApplication::press(box, QStringLiteral("alt+n"));
                }
                window = app.windows(mainTitle).value(0);
                return !window.isEmpty();
            },
            60000);
        EXPECT_EQ(asked, c.answer != nullptr);
        // Empty when the application ended by itself or the wait ran out; there is then no window
        // to send the quit to.
        if (!window.isEmpty()) {
            EXPECT_TRUE(app.pressUntil(window, QStringLiteral("ctrl+q"), [&app] { return !app.running(); }));
        }
        app.process.waitForFinished(30000);
        EXPECT_EQ(app.process.exitCode(), 0) << QString::fromLocal8Bit(app.process.readAll()).toStdString();

        // The settings, every time; the built-in shelves and the statistics stay behind.
        EXPECT_EQ(valueOf(home, "General", "SETTINGS_IMPORTED_FROM_TL2"), "true");
        EXPECT_EQ(valueOf(home, "General", "lastVersionSeen"), "2.6");
        EXPECT_EQ(valueOf(home, "Viewer", "camera\\fov"), "45");
        EXPECT_TRUE(valueOf(home, "statistics", "runs").empty());
        // Six entries less two built-in ones. The rest are renumbered from 1: old 3, 4, 5 and 6
        // become 1, 2, 3 and 4.
        EXPECT_EQ(valueOf(home, "Shelf", "pathInfos\\size"), "4");
        EXPECT_EQ(valueOf(home, "Shelf", "pathInfos\\1\\name"), "Shelf");
        EXPECT_EQ(valueOf(home, "Shelf", "pathInfos\\2\\name"), "mine");
        EXPECT_EQ(valueOf(home, "Shelf", "writableShelf"), "mine");
        EXPECT_EQ(valueOf(home, "General", "USER_DOC_IMPORTED_FROM_TL2"), c.userDocFlag.toStdString());

        // Looks for the subfolder because the new folder itself exists beforehand in the "already
        // there" case.
        EXPECT_EQ(QFileInfo::exists(newFolder + QStringLiteral("/assets/wood")), c.moved);
        EXPECT_EQ(QFileInfo::exists(oldFolder), !c.moved);
        // Moved, the shelves inside the old folder follow; one beside it whose name only begins alike stays.
        EXPECT_EQ(valueOf(home, "Shelf", "pathInfos\\2\\path"), (c.moved ? newFolder : oldFolder).toStdString());
        EXPECT_EQ(valueOf(home, "Shelf", "pathInfos\\3\\path"),
            ((c.moved ? newFolder : oldFolder) + QStringLiteral("/assets/wood")).toStdString());
        EXPECT_EQ(valueOf(home, "Shelf", "pathInfos\\4\\path"), sibling.toStdString());
    }
}

} // namespace
