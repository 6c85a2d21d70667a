// "Export Textures..." of the running application: the export dialog opened by a remote script, driven with
// the keyboard as a user drives it (Return presses the focused Export button, then the result box's OK), the
// written files listed by ImageMagick against the files the same settings plan; the menu's shortcut opens the
// dialog again and Escape closes it.
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/RemoteScripting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSettings>
#include <gtest/gtest.h>
#include <utility>

using namespace Qvx::apptest;

namespace {

// A cube with one material.
const char kCube[] = R"(mtllib cube.mtl
o Cube
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
v -1 -1 -1
v 1 -1 -1
v 1 1 -1
v -1 1 -1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
vn 0 0 -1
vn 1 0 0
vn -1 0 0
vn 0 1 0
vn 0 -1 0
usemtl Cube
f 1/1/1 2/2/1 3/3/1 4/4/1
f 6/1/2 5/2/2 8/3/2 7/4/2
f 2/1/3 6/2/3 7/3/3 3/4/3
f 5/1/4 1/2/4 4/3/4 8/4/4
f 4/1/5 3/2/5 7/3/5 8/4/5
f 5/1/6 6/2/6 2/3/6 1/4/6
)";
// The material name has to match the cube's usemtl line, and the file written from this text has
// to be called cube.mtl, the name its mtllib line gives.
const char kCubeMaterial[] = "newmtl Cube\nKd 0.8 0.8 0.8\n";
// Handed only to the planning call. The dialog's script names no preset, so the comparison of
// files holds only while the dialog starts on one that writes the same names.
const char kPreset[] = "export-preset-generator://doc-channel-normal-no-alpha";

} // namespace

TEST(ExportDialogWindow, ExportTexturesWritesThePlannedFilesAtTheChosenDepth)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run)";
    PrivateHome home;
    {
        // The dialog's script waits for the user: no time limit.
        QSettings settings(settingsFile(home.config()), QSettings::IniFormat);
        // The enclosing block matters: leaving it destroys the QSettings, which writes the value
        // to disk before the application is started.
        settings.setValue(QStringLiteral("Scripting/scriptTimeLimit"), 0);
    }
    const QString obj = home.root.filePath(QStringLiteral("cube.obj"));
    // The first element fixes the pair's type as QString and const char*, so the second can be a
    // plain braced list.
    for (const auto& [path, text] :
        { std::pair { obj, kCube }, { home.root.filePath(QStringLiteral("cube.mtl")), kCubeMaterial } }) {
        QFile file(path);
        // A failed write returns -1 and a short one less than the length, so both stop the test
        // here. The file is closed, and so flushed, at the end of each pass, before the launch.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == qint64(qstrlen(text)));
    }
    // The project gets a folder of its own: the listing of the maps folder is compared exactly,
    // and cube.tlp in it would count as an extra file.
    const QString out = home.root.filePath(QStringLiteral("out"));
    const QString maps = home.root.filePath(QStringLiteral("maps"));

    ASSERT_TRUE(waitForRemoteScriptingPort());
    const QString printed = home.root.filePath(QStringLiteral("run.txt"));
    DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH),
        { QStringLiteral("--disable-version-checking"), QStringLiteral("--enable-remote-scripting"),
            QStringLiteral("--mesh"), obj, out + QStringLiteral("/cube.tlp") },
        home.environment(), 300, printed);
    const auto output = [&printed] { return printedTail(printed); };
    ASSERT_TRUE(waitForOpenProject(app)) << output();
    const QString setOptions = postScript("qvx.mapexport.setProjectExportOptions({ bitDepth: 16, fileFormat: 'png' })");
    EXPECT_FALSE(setOptions.contains(QStringLiteral("error"))) << setOptions.toStdString();
    // Read back because the answer above only shows that no error was reported. The same 16 is
    // expected of the written files at the end.
    EXPECT_EQ(answerOf(postScript("qvx.mapexport.getProjectExportOptions().bitDepth")).toInt(), 16);

    // The dialog's script answers only once the dialog has closed: it runs beside the test.
    QProcess dialogScript;
    const QByteArray script
        = QStringLiteral("qvx.mapexport.showExportDialog({ path: %1, format: 'png' })").arg(quoted(maps)).toUtf8();
    // The script contains quotes, which would end the JSON string early; Base64 has neither quotes
    // nor backslashes. The 240 seconds cover the whole request, including the time the dialog
    // stays open.
    dialogScript.start(QStringLiteral("curl"),
        { QStringLiteral("-s"), QStringLiteral("-m"), QStringLiteral("240"), QStringLiteral("-d"),
            QStringLiteral("{\"js\":\"%1\"}").arg(QString::fromLatin1(script.toBase64())), remoteScriptingUrl() });
    ASSERT_TRUE(dialogScript.waitForStarted());

    const QString dialog = app.waitForWindow(QStringLiteral("^Export document\\.\\.\\.$"), 120000);
    // A script that has already ended without a dialog usually says why in its answer, so that is
    // reported before the assertion below ends the test.
    if (dialog.isEmpty() && dialogScript.waitForFinished(1000))
        ADD_FAILURE() << "the dialog's script answered " << dialogScript.readAllStandardOutput().toStdString();
    ASSERT_FALSE(dialog.isEmpty()) << output();
    DrivenApplication::press(dialog, QStringLiteral("Return")); // Export, the focused button
    // The closing anchor tells the result box from the main window, whose title goes on after the
    // name.
    const QString box = app.waitForWindow(QStringLiteral("^Tavrel Limnex$"), 180000);
    ASSERT_FALSE(box.isEmpty()) << output();
    // The condition watches the export dialog rather than the box, since the script can answer
    // only once that dialog has gone.
    ASSERT_TRUE(app.pressUntil(box, QStringLiteral("Return"), [&] {
        return app.windows(QStringLiteral("^Export document\\.\\.\\.$")).isEmpty();
    })) << output();
    ASSERT_TRUE(dialogScript.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(dialogScript.readAllStandardOutput()).trimmed(), "true");

    // The answer maps each texture set to an object whose values are file paths. Both arguments go
    // into one arg call, so a percent sign in the first is not taken for a placeholder.
    const QJsonObject planned
        = answerOf(postScript(QStringLiteral("qvx.mapexport.getPathsExportDocumentMaps(%1, %2, 'png', [])")
                                  .arg(quoted(QString::fromLatin1(kPreset)), quoted(maps))
                                  .toUtf8()))
              .toObject();
    // Fatal because begin() is dereferenced below, which an empty object does not allow.
    ASSERT_EQ(planned.size(), 1) << output(); // one texture set
    QStringList expected;
    for (const QJsonValue& file : planned.begin().value().toObject())
        expected << QFileInfo(file.toString()).fileName();
    // The object yields its values in key order, not by file name; sorting makes the order
    // comparable with the listing by name.
    expected.sort();
    // Without this, a plan with no files would equal an empty folder and the test would pass with
    // nothing exported.
    ASSERT_FALSE(expected.isEmpty());
    const QJsonValue size = answerOf(postScript(
        QStringLiteral("qvx.mapexport.textureSetResolution(%1)").arg(quoted(planned.begin().key())).toUtf8()));
    const QStringList files = QDir(maps).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, expected);
    for (const QString& file : files) {
        // "%z": the depth of each channel.
        const QString identified = runTool(QStringLiteral("identify"),
            { QStringLiteral("-format"), QStringLiteral("%f %w %h %z"), QDir(maps).filePath(file) });
        // The size is an array of width and height: a.png at 1024 by 512 gives "a.png 1024 512
        // 16".
        const QString wanted = QStringLiteral("%1 %2 %3 16").arg(file).arg(size[0].toInt()).arg(size[1].toInt());
        EXPECT_EQ(identified, wanted);
    }

    // The File menu's shortcut opens the dialog again; Escape closes it.
    const QString mainWindow = app.waitForWindow(QStringLiteral("^Tavrel Limnex "));
    ASSERT_FALSE(mainWindow.isEmpty());
    ASSERT_TRUE(app.pressUntil(mainWindow, QStringLiteral("ctrl+shift+e"), [&] {
        return !app.windows(QStringLiteral("^Export document\\.\\.\\.$")).isEmpty();
    })) << output();
    const QString again = app.waitForWindow(QStringLiteral("^Export document\\.\\.\\.$"));
    DrivenApplication::press(again, QStringLiteral("Escape"));
    EXPECT_TRUE(app.waitWhileWindow(QStringLiteral("^Export document\\.\\.\\.$")));

    const QString log = home.log();
    EXPECT_TRUE(log.contains(QStringLiteral("Starting map export")));
    // Read after the second opening of the dialog, so errors logged by either are caught; only the
    // matching lines are printed.
    const QStringList debugErrors = log.split(QLatin1Char('\n')).filter(QStringLiteral("[DBG ERROR]"));
    EXPECT_TRUE(debugErrors.isEmpty()) << debugErrors.join(QLatin1Char('\n')).toStdString();
}
