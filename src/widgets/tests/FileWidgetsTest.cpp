/*
 * Tests the file path field, the file list and the conversion between paths and URL strings, using
 * real files and Qt's own file dialog. A dialog blocks the code that opens it, so a DialogAnswer
 * is created before the click and answers from a timer. Files supplies a temporary folder with
 * awkward names and points the remembered folder at it, undoing the setting at the end. Signal
 * spies then compare emitted values with FileValues, and a Python process reads the joined URLs
 * independently.
 */
#include "widgets/src/FileWidgets.h"

#include "k7widgets/src/LastDirectory.h"
#include "k7widgets/src/WidgetResources.h"
#include "k7widgets/tests/WidgetTestWindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using PaintData::ByteArray;

// Group and key in one string: the part before the slash becomes the section of the settings file,
// the part after it the option that folderOnDisk() asks for.
const char* const kFolderKey = "resource_import/files_location";

// Answers the next modal file dialog: notes what it shows, then types `names` (empty: cancels).
struct DialogAnswer
{
    explicit DialogAnswer(QString names)
        : names(std::move(names))
        , nativeDialogs(!QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs))
    {
        // Qt's own file dialog, whatever the desktop: a native one has no widgets to answer.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // Polls, because the dialog does not exist yet when the timer starts; ticks are delivered
        // by the loop the dialog runs.
        timer.setInterval(20);
        // The lambda keeps a pointer to this object, which is why copying is deleted and the timer
        // is a member that ends with it.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Counts as a refusal only after an answer was given; another modal window before that
            // is ignored.
            if (modal && !dialog && seen) {
                // A message over the dialog (a name it refused).
                stuck = true;
                modal->close();
                return;
            }
            if (!dialog || !dialog->isVisible())
                return;
            if (seen) {
                // The answer was refused: close the dialog so that the test fails instead of hanging.
                stuck = true;
                dialog->reject();
                return;
            }
            // Set before the answer goes out, so a tick that still finds the dialog open takes the
            // branch above instead of typing again.
            seen = true;
            title = dialog->windowTitle();
            folder = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            // The plain name would mean the constructor's parameter, which is already moved from
            // and not captured here.
            if (this->names.isEmpty()) {
                dialog->reject();
                return;
            }
            // The name field is found by the object name Qt gives it in its own dialog, so this
            // depends on native dialogs being off.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            edit->setText(this->names);
            // Queued: a message the dialog may show runs its own loop, in which this timer must tick again.
            QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
        });
        timer.start();
    }
    // Puts the application-wide attribute back as it was: the flag holds whether native dialogs
    // were allowed, hence the negation.
    ~DialogAnswer() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, !nativeDialogs); }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

    QString names;
    bool nativeDialogs;
    QTimer timer;
    bool seen = false;
    bool stuck = false;
    QString title;
    QString folder;
    QStringList filters;
};

// Files in a fresh folder, whose names are hard on URLs, and the remembered folder under the application key.
struct Files
{
    // The body runs after the members are initialised, so the folder and the names are ready
    // although they are declared further down.
    Files()
    {
        setLastDirectorySettings(QLatin1String(kFolderKey), dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("picked"));
        for (const QString& name : names) {
            QFile file(dir.filePath(QStringLiteral("picked/") + name));
            // Opening for writing is enough to create an empty file for the dialog to find.
            file.open(QIODevice::WriteOnly);
        }
    }
    // Removes the stored group and clears the key and start folder, so later tests do not inherit
    // a path to a deleted folder. The body runs before the temporary folder itself is removed.
    ~Files()
    {
        QSettings().remove(QStringLiteral("resource_import"));
        setLastDirectorySettings(QString(), QString());
    }
    QString path(int i) const { return dir.filePath(QStringLiteral("picked/") + names[i]); }
    QString picked() const { return dir.filePath(QStringLiteral("picked")); }

    QTemporaryDir dir;
    // In a URL a raw "#" would start a fragment and "%" an escape, and "|" is what separates the
    // URLs of a list; the space and the non-ASCII letters test encoding. Tests refer to the names
    // by index, so the order matters.
    const QStringList names { QStringLiteral("two words.png"), QStringLiteral("100%.png"), QStringLiteral("take#2.png"),
        QStringLiteral("a|b.png"), QStringLiteral("ébène ünd ß.png") };
};

// Names as the user types them into the dialog's name field.
QString quoted(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(QLatin1Char('"') + path + QLatin1Char('"'));
    // The quotes keep a name with spaces in one piece: paths a and b become "a" "b".
    return names.join(QLatin1Char(' '));
}

// The remembered folder as stored on disk, read by crudini.
QString folderOnDisk()
{
    QSettings settings;
    // Writes pending changes to the file, since the external reader cannot see what is still in
    // this process's memory.
    settings.sync();
    QProcess crudini;
    crudini.start(QStringLiteral("crudini"),
        { QStringLiteral("--get"), settings.fileName(), QStringLiteral("resource_import"),
            QStringLiteral("files_location") });
    // If the tool fails or exceeds 10 seconds the output may be empty, and the comparison in the
    // caller then fails.
    crudini.waitForFinished(10000);
    return QString::fromUtf8(crudini.readAllStandardOutput()).trimmed();
}

ByteArray valueOf(const QList<QVariant>& args)
{
    return args.at(0).value<ByteArray>();
}

TEST(FileWidget, TheDialogSetsTheFieldAndACancelStillEmits)
{
    Files files;
    TestWindow window;
    auto* layout = new QVBoxLayout(&window);
    auto* widget = new FileWidget(&window);
    layout->addWidget(widget);
    widget->setDialogTitle(QStringLiteral("Choose a mask"));
    widget->setFilter(QStringLiteral("Images (*.png *.exr)"));
    ASSERT_TRUE(window.showActive(QRect(100, 100, 400, 40)));
    EXPECT_EQ(widget->objectName(), QStringLiteral("FileWidget"));
    auto* path = widget->findChild<QLineEdit*>(QStringLiteral("path"));
    auto* select = widget->findChild<QToolButton*>(QStringLiteral("selectFile"));
    ASSERT_TRUE(path && select);
    // The field reports when it loses the focus, as it does to a dialog: it starts without it here.
    select->setFocus();
    QSignalSpy spy(widget, &FileWidget::valueChanged);

    {
        // Lives in its own block so that its timer and the dialog attribute are gone before the
        // next answer is set up.
        DialogAnswer answer(quoted({ files.path(2) }));
        QTest::mouseClick(select, Qt::LeftButton);
        ASSERT_TRUE(answer.seen);
        EXPECT_FALSE(answer.stuck);
        EXPECT_EQ(answer.title, QStringLiteral("Choose a mask"));
        // Nothing is remembered yet, so the dialog opens in the start folder given to Files, the
        // parent of "picked".
        EXPECT_EQ(answer.folder, QDir(files.dir.path()).absolutePath());
        EXPECT_EQ(answer.filters, QStringList { QStringLiteral("Images (*.png *.exr)") });
    }
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(path->text(), files.path(2));
    EXPECT_EQ(path->toolTip(), files.path(2));
    // The name is "take#2.png", so its "#" has to be escaped in the emitted URL for the path to
    // survive.
    EXPECT_EQ(valueOf(spy.at(0)), QUrl::fromLocalFile(files.path(2)).toString().toStdString());
    // The check on the stored file is skipped on machines without the tool; the start folder of
    // the second dialog covers the remembered value either way.
    if (!QStandardPaths::findExecutable(QStringLiteral("crudini")).isEmpty()) {
        EXPECT_EQ(folderOnDisk(), files.picked());
    }

    {
        // An empty answer cancels the dialog.
        DialogAnswer cancel { QString() };
        QTest::mouseClick(select, Qt::LeftButton);
        ASSERT_TRUE(cancel.seen);
        EXPECT_EQ(cancel.folder, files.picked()) << "the dialog starts in the remembered folder";
    }
    ASSERT_EQ(spy.count(), 2);
    // The cancel emits the unchanged value again, so a receiver cannot take a signal as proof of a
    // change.
    EXPECT_EQ(valueOf(spy.at(1)), valueOf(spy.at(0)));

    // setValue shows the path without a signal; typing and leaving the field emits.
    widget->setValue(FileValues::fromPath(files.path(4)));
    EXPECT_EQ(path->text(), files.path(4));
    EXPECT_EQ(widget->value(), FileValues::fromPath(files.path(4)));
    EXPECT_EQ(spy.count(), 2);
    path->setFocus();
    path->selectAll();
    QTest::keyClicks(path, QStringLiteral("/tmp/typed.png"));
    QTest::keyClick(path, Qt::Key_Return);
    // Return yields exactly one emission, and the setValue before it none.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(valueOf(spy.at(2)), ByteArray("file:///tmp/typed.png"));
    // Text that is not a URL clears the field instead of being shown as it stands.
    widget->setValue("not a url");
    EXPECT_EQ(path->text(), QString());
}

TEST(FileListWidget, AddsInTheDialogsOrderSkipsListedPathsAndRemovesTheSelection)
{
    Files files;
    TestWindow window;
    auto* layout = new QVBoxLayout(&window);
    auto* widget = new FileListWidget(&window);
    layout->addWidget(widget);
    // Takes up the rest of the 300-pixel window, so the height of 100 checked below is the
    // widget's own.
    layout->addStretch();
    ASSERT_TRUE(window.showActive(QRect(100, 100, 400, 300)));
    EXPECT_EQ(widget->height(), 100);
    auto* list = widget->findChild<QListWidget*>(QStringLiteral("fileList"));
    auto* add = widget->findChild<QToolButton*>(QStringLiteral("addFile"));
    auto* remove = widget->findChild<QToolButton*>(QStringLiteral("removeFile"));
    ASSERT_TRUE(list && add && remove);
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(remove->isEnabled());
    QSignalSpy spy(widget, &FileListWidget::valueChanged);

    {
        // The first of these names contains the list separator, which makes the round trip below
        // meaningful.
        DialogAnswer answer(quoted({ files.path(3), files.path(0) }));
        QTest::mouseClick(add, Qt::LeftButton);
        ASSERT_TRUE(answer.seen);
        ASSERT_FALSE(answer.stuck);
    }
    ASSERT_EQ(spy.count(), 1);
    ASSERT_EQ(list->count(), 2);
    const QStringList order = { list->item(0)->text(), list->item(1)->text() };
    EXPECT_EQ(order, (QStringList { files.path(3), files.path(0) })) << "in the dialog's order";
    EXPECT_EQ(valueOf(spy.at(0)), FileValues::fromPaths(order));
    EXPECT_EQ(FileValues::toPaths(valueOf(spy.at(0))), order) << "a \"|\" in a name does not split the list";

    {
        DialogAnswer again(quoted({ files.path(0) }));
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_FALSE(again.stuck);
    }
    EXPECT_EQ(list->count(), 2);
    ASSERT_EQ(spy.count(), 2) << "a path listed already adds nothing but still emits";

    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    EXPECT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 3);
    // Item 0 was removed, so the value shrinks to the second path alone, without a separator.
    EXPECT_EQ(valueOf(spy.at(2)), FileValues::fromPath(order[1]));
    EXPECT_FALSE(remove->isEnabled());
    list->selectAll();
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(valueOf(spy.at(3)), ByteArray());

    // setValue adds what is not listed, skips empty parts, and emits nothing.
    spy.clear();
    widget->setValue(FileValues::fromPaths({ files.path(1), files.path(4) }));
    // setValue adds to the list instead of replacing it. Of the three parts here the first is
    // listed already and the second is empty, so file 2 alone is appended after 1 and 4.
    widget->setValue(FileValues::fromPath(files.path(1)) + "||" + FileValues::fromPath(files.path(2)));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(widget->value(), FileValues::fromPaths({ files.path(1), files.path(4), files.path(2) }));
}

TEST(FileListWidget, TheShippedSheetDrawsTheListAndTheButtonImages)
{
    initWidgetResources();
    if (!QDir::searchPaths(QStringLiteral("style")).contains(QStringLiteral(":/")))
        QDir::addSearchPath(QStringLiteral("style"), QStringLiteral(":/"));
    QFile file(QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7paint/resources/style.qss"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TestWindow window;
    auto* layout = new QVBoxLayout(&window);
    auto* widget = new FileListWidget(&window);
    layout->addWidget(widget);
    window.setStyleSheet(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(window.showActive(QRect(100, 100, 300, 120)));
    auto* list = widget->findChild<QListWidget*>(QStringLiteral("fileList"));
    const QImage background = list->viewport()->grab().toImage();
    // The list is empty, so its centre shows the background and no item text.
    EXPECT_EQ(background.pixelColor(background.width() / 2, background.height() / 2), QColor(0x26, 0x26, 0x26));
    auto* add = widget->findChild<QToolButton*>(QStringLiteral("addFile"));
    auto* remove = widget->findChild<QToolButton*>(QStringLiteral("removeFile"));
    // Nothing is selected, so the button would otherwise be disabled; enabling it keeps a greyed
    // look from being the reason the two images differ.
    remove->setEnabled(true);
    EXPECT_EQ(add->height(), remove->height());
    EXPECT_NE(add->grab().toImage(), remove->grab().toImage()) << "the file and minus images";
    EXPECT_TRUE(QFile::exists(QStringLiteral("style:ImagesGUI/file.svg")));
    EXPECT_TRUE(QFile::exists(QStringLiteral("style:ImagesGUI/minus.svg")));
}

TEST(FileValues, PythonReadsTheSameUrls)
{
    Files files;
    QStringList paths;
    for (int i = 0; i < files.names.size(); ++i)
        paths.append(files.path(i));
    // Joins the five hard names, so one escaping mistake would break the split or a path in the
    // script below.
    const ByteArray joined = FileValues::fromPaths(paths);
    QProcess python;
    // The script splits on "|", requires file URLs without fragment or query, and compares each
    // with the URI pathlib builds for the same path. Both sides are unquoted first, so differing
    // choices of what to escape do not matter. A failed assert ends it with a non-zero exit code.
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys, pathlib, urllib.parse\n"
                           "for url in sys.stdin.buffer.read().decode('utf-8').split('|'):\n"
                           "    parts = urllib.parse.urlsplit(url)\n"
                           "    assert parts.scheme == 'file' and not parts.fragment and not parts.query, url\n"
                           "    path = urllib.parse.unquote(parts.path)\n"
                           "    assert urllib.parse.unquote(pathlib.PurePosixPath(path).as_uri()) == "
                           "urllib.parse.unquote(url), url\n"
                           "    sys.stdout.buffer.write((path + '\\n').encode('utf-8'))\n") });
    python.write(QByteArray::fromStdString(joined));
    // The script reads its input to the end, so without closing the channel it would wait until
    // the timeout.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // One path per line works because no test name contains a line break; the last line break
    // leaves an empty part, which is skipped.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), paths);
    EXPECT_EQ(FileValues::toPaths(joined), paths);
    // A URL that is not a local file gives no path, and an empty list gives an empty value.
    EXPECT_EQ(FileValues::toPath(QStringLiteral("http://example.com/a.png")), QString());
    EXPECT_EQ(FileValues::fromPaths({}), ByteArray());
}

} // namespace
} // namespace Qvx::test
