// The export dialogs on real widgets: the progress dialog's text and cancel, the map-identifier colours, the
// texture-set rows' sizes and padding, and the map export dialog run end to end against a render service
// that renders uniform textures on a real GL worker thread: files on disk, a cancel, a failed write.

#include "../ExportWorkerFixture.h"
#include "../FakeShaderFetcher.h"
#include "../LogCapture.h"
#include "export/src/ExportPlaceholders.h"
#include "export/src/ExportProgressDialog.h"
#include "export/src/ExportStatistics.h"
#include "export/src/ExporterConfiguration.h"
#include "export/src/MapExportDialog.h"
#include "export/src/MapExporter.h"
#include "export/src/MapIDColor.h"
#include "export/src/MapIDMimeData.h"
#include "export/src/MaterialInfoWidget.h"
#include "export/src/StacksExportJob.h"
#include "export/src/VirtualExportPreset.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/Slider.h"
#include "painteditor/tests/WaitFor.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "resources/src/ResourcesManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <set>

using namespace Qvx;
using Qvx::test::waitFor;
using namespace ExportTest;

namespace {

// Engine limits as a machine with `vram` bytes of video memory gets them.
void setEngineLimits(uint64_t vram)
{
    // The limits are shared by the whole process, so a test that lowers them has to put them back.
    PaintEngine::initEngineConfiguration(SystemInfo::OpenGlInfo(), {}, vram);
}

// Runs `act` on the first visible top-level widget of type T named `name` once it shows, from the event loop
// (so that it also reaches boxes shown by a nested exec); records what it saw.
template <typename T> class WhenShown : public QObject
{
public:
    // Create it before the action that opens the widget, and keep it alive until then, since
    // destroying it ends the polling. The name may be empty, which accepts any visible widget of
    // type T.
    WhenShown(const QString& name, std::function<void(T*)> act)
        : name_(name)
        , act_(std::move(act))
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                T* found = qobject_cast<T*>(widget);
                if (found && found->isVisible() && (name_.isEmpty() || found->objectName() == name_)) {
                    // Stopped before the action runs, because the action may spin the event loop
                    // and the timer would then fire on the same widget again.
                    timer_.stop();
                    ++seen;
                    act_(found);
                    // Leaves the loop at once, as the action may have closed or deleted widgets
                    // that are still in the list.
                    return;
                }
            }
        });
        timer_.start(10);
    }
    // Stays 0 until the widget shows and never passes 1, as the timer is not started again. Tests
    // also use it to prove that no box came up.
    int seen = 0;

private:
    QString name_;
    std::function<void(T*)> act_;
    QTimer timer_;
};

// Stands in for the desktop's file manager: records the addresses it is asked to open.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // Qt calls the handler by the slot's name, which is why the class needs Q_OBJECT and why the
    // generated moc source is included at the end.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The handler is registered for the whole process and would otherwise keep pointing to a
    // destroyed object.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

// Compares the full text of each button. Returns null when none matches, so callers that click the
// result depend on the exact wording.
QPushButton* buttonWithText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

} // namespace

// The first line becomes the heading and further lines go into an indented block below it. Text
// that is too wide ends in an ellipsis, and markup characters are escaped, so a name such as "<b>"
// shows as typed.
TEST(ExportProgressDialogTest, LabelsAreElidedEscapedAndIndented)
{
    ExportProgressDialog dialog(nullptr);
    const QString wide(300, QChar('w'));
    const struct
    {
        QStringList lines;
        const char* expected; // a regular expression over the label's rich text
    } rows[] = {
        { { "Exporting..." }, "^<div style=\"text-align: left\"><h4>Exporting...</h4></div>$" },
        { { "Heading", "Detail" },
            "^<div style=\"text-align: left\"><h4>Heading</h4><div style=\"margin: 0px "
            "20px\"><p>Detail</p></div></div>$" },
        { { wide }, "<h4>w+\u2026</h4>" },
        { { "Set <b>A&B</b>" }, "<h4>Set &lt;b&gt;A&amp;B&lt;/b&gt;</h4>" },
    };
    for (const auto& row : rows) {
        const QString text = dialog.formatProgressLabel(row.lines);
        // The patterns hold a non-ASCII ellipsis, hence the conversion from UTF-8. The first two
        // are anchored and so fix the whole markup; the others look for a part of it.
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(row.expected)).match(text).hasMatch()) << text.toStdString();
    }
    EXPECT_LT(dialog.formatProgressLabel({ wide }).size(), wide.size() + 60);
}

// A plain QProgressDialog resets and hides when cancelled. This one has to stay open with its
// value and text, because the running task still needs to finish.
TEST(ExportProgressDialogTest, CancelKeepsItOpenWithTheLastLinesAndEscapeDoesNotClose)
{
    ExportProgressDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Exporting texture sets");
    EXPECT_EQ(dialog.maximum(), 1000);
    dialog.setProgress(0.4567f, { "Exporting texture set Arm...", "Arm_baseColor.png" });
    // 0.4567 of 1000 is 456.7, and the fraction is cut off, not rounded.
    EXPECT_EQ(dialog.value(), 456);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy canceled(&dialog, &QProgressDialog::canceled);
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(canceled.size(), 1);
    EXPECT_TRUE(dialog.isVisible());
    // With the button disabled the user cannot cancel a second time.
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    EXPECT_EQ(dialog.value(), 456);
    // The dialog remembers the lines of the last setProgress call and puts the cancel notice above
    // them as the new heading.
    EXPECT_EQ(dialog.labelText(),
        dialog.formatProgressLabel({ "Canceling export. Waiting for the current task to finish...",
            "Exporting texture set Arm...", "Arm_baseColor.png" }));
    // Escape normally rejects a QDialog and would hide it while the export is still winding down.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(MapIDColorTest, TheFirstColoursComeFromThePaletteOnePerIdentifier)
{
    EXPECT_EQ(MapIDColor::instance(), MapIDColor::instance());
    // Uses an object of its own, because handing out colours empties the palette and the shared
    // instance may already have given some away.
    MapIDColor own;
    MapIDColor* colors = &own;
    const QList<QColor> palette = colors->remainingPalette();
    // Three levels (1, 0.5 and 0) for each of red, green and blue make 27 colours. Blue changes
    // fastest: entry 1 lowers blue, entry 3 lowers green, and the last entry has all three at 0.
    ASSERT_EQ(palette.size(), 27);
    EXPECT_EQ(palette.first(), QColor::fromRgbF(1, 1, 1));
    EXPECT_EQ(palette[1], QColor::fromRgbF(1, 1, 0.5));
    EXPECT_EQ(palette[3], QColor::fromRgbF(1, 0.5, 1));
    EXPECT_EQ(palette.last(), QColor::fromRgbF(0, 0, 0));

    std::set<QRgb> given;
    // Shifting a single bit gives 27 different identifiers, exactly as many as there are colours,
    // so the palette is empty afterwards.
    for (unsigned i = 0; i < 27; ++i) {
        const QColor color = colors->colorFor(MapID(MapIdType::DocumentChannel, 1u << i));
        EXPECT_TRUE(palette.contains(color));
        given.insert(color.rgba());
    }
    EXPECT_EQ(given.size(), 27u); // each palette colour once
    EXPECT_TRUE(colors->remainingPalette().isEmpty());
    // Equal identifiers share one colour, also past the palette.
    EXPECT_EQ(colors->colorFor(MapID(MapIdType::DocumentChannel, 4u)),
        colors->colorFor(MapID(MapIdType::DocumentChannel, 4u)));
    // The palette is used up by now, so this colour has to be made up. It must still be opaque and
    // stay the same on the next request.
    const QColor extra = colors->colorFor(MapID(QStringLiteral("f0")));
    EXPECT_EQ(extra.alpha(), 255);
    EXPECT_EQ(colors->colorFor(MapID(QStringLiteral("f0"))), extra);

    // The payload carries the identifier as an object and offers no formats, so a drag has no data
    // for other programs to read.
    MapIDMimeData payload(MapID(QStringLiteral("f0")));
    EXPECT_EQ(payload.mapId(), MapID(QStringLiteral("f0")));
    EXPECT_TRUE(payload.formats().isEmpty());
}

struct RowTest : ::testing::Test
{
    RowTest() { setEngineLimits(uint64_t(4) << 30); }
    // Restores the 4 GiB limits, since a test may have lowered them and later tests read the same
    // configuration.
    ~RowTest() override { setEngineLimits(uint64_t(4) << 30); }

    // Sizes are base-two exponents, so (11, 10) means 2048x1024. The returned list marks the
    // selected entry with a star. The default override is an invalid QSize and stands for no
    // override.
    QStringList sizes(int w, int h, QSize override = {})
    {
        project.material.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(w, h)));
        Qvx::ComboBox combo;
        fillResolutionChoices(&combo, project.material, override);
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts << (i == combo.currentIndex() ? "*" : "") + combo.itemText(i);
        return texts;
    }

    ResourcesManager_ registry;
    Project project;
};

TEST_F(RowTest, OutputSizesKeepTheAspectWithinTheEngineLimits)
{
    // The square list halves from the 8192 limit down to 128. The 2:1 list ends one step earlier
    // on its wide side, at 256x128, because the narrow side may not go below 128.
    EXPECT_EQ(sizes(11, 11),
        QStringList({ "8192x8192 (experimental)", "4096x4096", "*2048x2048 (document size)", "1024x1024", "512x512",
            "256x256", "128x128" }));
    EXPECT_EQ(sizes(11, 10),
        QStringList({ "8192x4096", "4096x2048", "*2048x1024 (document size)", "1024x512", "512x256", "256x128" }));
    // An override of (9, 9) is 512x512 and gets selected. filter takes its argument as plain text,
    // so the star is no wildcard and picks out the current entry.
    EXPECT_EQ(sizes(11, 11, QSize(9, 9)).filter("*"), QStringList({ "*512x512" }));
    // 14 would mean 16384, above the 8192 limit, so the override is dropped and the document size
    // is selected.
    EXPECT_EQ(sizes(11, 11, QSize(14, 14)).filter("*"), QStringList({ "*2048x2048 (document size)" }));
    // Inside the limits but offered by no entry (the narrow side starts at 128): the smallest.
    EXPECT_EQ(sizes(11, 10, QSize(7, 6)).filter("*"), QStringList({ "*256x128" }));
    setEngineLimits(uint64_t(1) << 30); // 1 GiB: exports clamped to 4096
    EXPECT_EQ(sizes(11, 11).first(), "4096x4096");
}

// Covers one row of the dialog: a click on the name, the padding shared with the dialog, and the
// names of the maps for a preset.
TEST_F(RowTest, TheNameTogglesTheSelectionAndTheOverrideKeepsItsPadding)
{
    ExporterConfiguration::TextureSetSettings settings;
    settings.padding = 2;
    settings.dilation = 8;
    ExportPlaceholders placeholders(QVariant(), QUrl(), {});
    MaterialInfoWidget row(project.stack, true, &placeholders, settings);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    QSignalSpy state(&row, &MaterialInfoWidget::exportStateChanged);
    // The row starts selected, so one click has to deselect it and announce that in a single
    // signal.
    QTest::mouseClick(row.nameLabel(), Qt::LeftButton);
    ASSERT_EQ(state.size(), 1);
    EXPECT_FALSE(state[0][0].toBool());
    EXPECT_FALSE(row.isSelected());
    EXPECT_EQ(row.nameLabel()->text(), "Body");

    // Without the override the row takes over the common values: kind 2 and width 8 from its
    // settings become kind 0 and width 3.
    row.applyCommonPadding(0, 3);
    EXPECT_EQ(row.paddingBox()->currentData().toUInt(), 0u);
    EXPECT_EQ(row.dilationSlider()->value(), 3.0);
    EXPECT_FALSE(row.dilationSlider()->isEnabled()); // passthrough takes no width
    row.paddingOverrideBox()->setChecked(true);
    // With the override on, the common values no longer reach the row, so kind 0 and width 3 stay
    // instead of 3 and 12.
    row.applyCommonPadding(3, 12);
    EXPECT_EQ(row.paddingBox()->currentData().toUInt(), 0u);
    EXPECT_EQ(row.dilationSlider()->value(), 3.0);

    row.setPreset(ExporterConfiguration::defaultPresetUrl());
    EXPECT_FALSE(row.mapNames().isEmpty());
    for (const QString& name : row.mapNames())
        EXPECT_TRUE(name.startsWith("Body_")) << name.toStdString();
}

// Runs the dialog on a project with the texture sets Body and Arm, exporting into a temporary
// folder. The configuration is filled in before a test calls open(), so the form starts from these
// choices.
struct DialogTest : ExportWorkerTest
{
    DialogTest()
    {
        setEngineLimits(uint64_t(4) << 30);
        // The application state outlives the fixture, so the destructor has to take the document
        // out again.
        K7AppState::instance()->setDocument(project.document);
        configuration.setExportPath(folder.filePath("maps"));
        configuration.setFileFormat("png");
        // Bit depth 2 appears in the form as "16 bits".
        configuration.setBitDepth(2);
        configuration.setPadding(0);
        configuration.setPresetUrl(ExporterConfiguration::defaultPresetUrl());
        setExportTriggeredHook([this](const QString& name) { triggered << name; });
    }
    ~DialogTest() override
    {
        // The hook captured the fixture and must be cleared before the fixture is gone.
        setExportTriggeredHook({});
        K7AppState::instance()->setDocument(Object());
    }

    // Gives null for an unknown name. The tests use the result directly, so these names have to
    // match the object names set in the dialog.
    template <typename T> T* child(const char* name) { return dialog->findChild<T*>(QString::fromLatin1(name)); }
    void open()
    {
        dialog = std::make_unique<MapExportDialog>(nullptr, &configuration, &host);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // The files the export writes for the current configuration.
    QStringList plannedFiles()
    {
        ExportPathResolver resolver;
        StacksExportJob job(&configuration, host, &resolver, project.stacks);
        QStringList files;
        for (const ExportedMaps& maps : job.expectedExports())
            for (const ExportedMap& map : maps)
                files << map.path();
        files.sort();
        return files;
    }
    QStringList writtenFiles() const
    {
        QStringList files;
        // Looks at the files directly in the export folder, not in subfolders, and gives an empty
        // list while the folder does not exist.
        for (const QFileInfo& file : QDir(folder.filePath("maps")).entryInfoList(QDir::Files))
            files << file.absoluteFilePath();
        files.sort();
        return files;
    }

    ResourcesManager_ registry;
    ExportHost host;
    FakeShaderFetcher fetcher;
    ExporterConfiguration configuration { nullptr };
    QStringList triggered;
    // Declared last and so destroyed first, before the configuration and the host whose addresses
    // it was given.
    std::unique_ptr<MapExportDialog> dialog;
};

// Checks the form without exporting: which choices each file format allows, how the common padding
// reaches the rows, and when the export button is enabled.
TEST_F(DialogTest, TheFormShowsTheStoredChoicesAndTheExportRule)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), "Export document...");
    EXPECT_EQ(dialog->objectName(), "MapExporterDialog");
    ASSERT_EQ(dialog->rows().size(), 2);
    auto* formats = child<QComboBox>("formats");
    auto* depths = child<QComboBox>("pixelformats");
    auto* dithering = child<QCheckBox>("dithering");
    EXPECT_EQ(formats->currentText(), "png");
    EXPECT_EQ(formats->itemText(formats->count() - 1), "psd");
    // findText returns the first match, so finding psd at the last position proves that it is
    // listed once.
    EXPECT_EQ(formats->findText("psd"), formats->count() - 1); // one entry
    EXPECT_EQ(depths->currentText(), "16 bits");
    // Dithering is off limits at 16 bits and becomes available when the depth changes to 8 bits.
    EXPECT_FALSE(dithering->isEnabled());
    depths->setCurrentIndex(depths->findText("8 bits"));
    EXPECT_TRUE(dithering->isEnabled());

    formats->setCurrentIndex(formats->findText("psd"));
    QStringList offered;
    for (int i = 0; i < depths->count(); ++i)
        offered << depths->itemText(i);
    EXPECT_EQ(offered, QStringList({ "8 bits", "16 bits" }));
    formats->setCurrentIndex(formats->findData("jpg"));
    // jpg leaves a single bit depth, so there is nothing to choose and the box is disabled.
    EXPECT_EQ(depths->count(), 1);
    EXPECT_FALSE(depths->isEnabled());

    auto* padding = child<QComboBox>("padding");
    EXPECT_EQ(padding->currentData().toUInt(), 0u);
    QList<uint> kinds;
    for (int i = 0; i < padding->count(); ++i)
        kinds << padding->itemData(i).toUInt();
    // The menu order differs from the numeric order, so a padding kind must be looked up by its
    // item data, never by its index.
    EXPECT_EQ(kinds, QList<uint>({ 0, 4, 2, 1, 3 }));
    EXPECT_TRUE(
        padding->toolTip().contains("<li><b>Dilation infinite</b>: Use a padding expended at its maximum</li>"));
    padding->setCurrentIndex(padding->findData(3u));
    // No row has its override on, so a change in the common box goes straight to all of them.
    for (MaterialInfoWidget* row : dialog->rows())
        EXPECT_EQ(row->paddingBox()->currentData().toUInt(), 3u);

    auto* exportButton = child<QPushButton>("exportButton");
    auto* count = child<QLabel>("numberOfTexturesSet");
    EXPECT_EQ(count->text(), "2 textures set selected for export");
    EXPECT_TRUE(exportButton->isEnabled());
    QTest::mouseClick(child<QToolButton>("noneButton"), Qt::LeftButton);
    EXPECT_EQ(count->text(), "0 textures set selected for export");
    EXPECT_FALSE(exportButton->isEnabled());
    QTest::mouseClick(child<QToolButton>("allButton"), Qt::LeftButton);
    EXPECT_TRUE(exportButton->isEnabled());
    auto* tabs = child<QTabWidget>("tabWidget");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Configuration");
    tabs->setCurrentIndex(1);
    // Exporting is tied to the first tab. The selection is kept while the other tab is open, so
    // the button comes back on return.
    EXPECT_FALSE(exportButton->isEnabled());
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(exportButton->isEnabled());
}

// Follows a successful export from the click to the files on disk: the dialog is disabled while it
// runs, a message box reports the result, and closing that box accepts the dialog.
TEST_F(DialogTest, ExportWritesThePlannedFilesSavesTheChoicesAndAccepts)
{
    const QStringList planned = plannedFiles();
    ASSERT_FALSE(planned.isEmpty());
    LogCapture log(QStringLiteral("MapExporterDialog"));
    open();
    dialog->rows()[1]->setSelected(false);
    dialog->rows()[1]->setSelected(true);
    QString boxText;
    // Has to exist before the click, because the box appears during the waiting below and would
    // block the test if nobody answered it.
    WhenShown<QMessageBox> ok("export_message_box", [&boxText](QMessageBox* box) {
        boxText = box->text();
        QTest::mouseClick(buttonWithText(box, "OK"), Qt::LeftButton);
    });
    QSignalSpy finished(dialog.get(), &MapExportDialog::exportFinished);
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    QTest::mouseClick(child<QPushButton>("exportButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isEnabled());
    // wait() sees only signals that arrive after it starts, so the size check covers one that was
    // emitted earlier. The same pattern is used for the other exports.
    ASSERT_TRUE(accepted.wait(60000) || accepted.size() == 1);
    ASSERT_EQ(finished.size(), 1);
    // The signal's first argument tells the outcome. The tests here see 1 for success, 3 for a
    // failed write and 4 for a cancel.
    EXPECT_EQ(finished[0][0].toInt(), 1);
    EXPECT_EQ(boxText, "Export successfully finished");
    EXPECT_EQ(writtenFiles(), planned);
    EXPECT_TRUE(log.messages(LogSeverity::Info).contains("Starting map export"));
    EXPECT_TRUE(
        log.messages(LogSeverity::Info)
            .contains(QStringLiteral("Created missing directories to export to %1").arg(folder.filePath("maps"))));
    const VirtualExportPreset* preset
        = MapExporter::instance()->virtualPresets().value(ExporterConfiguration::defaultPresetUrl());
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(triggered, QStringList({ preset->name() })); // a built-in preset is counted by name
    EXPECT_EQ(configuration.bitDepth(), 2u);
    EXPECT_EQ(configuration.fileFormat(), "png");
    EXPECT_TRUE(configuration.isTextureSetEnabled("Arm"));
    EXPECT_EQ(configuration.textureSetSettings("Arm").resolutionLog2, QSize(8, 8));
    for (const QString& file : planned) {
        // A file that cannot be read gives a null image of size 0x0, so this also checks that the
        // file decodes. 256 is 2 to the power of 8, as in the saved setting above.
        QImage image(file);
        EXPECT_EQ(image.size(), QSize(256, 256)) << file.toStdString();
    }
}

// The file handler takes the place of the desktop, so no real window opens. The button must close
// the result box as well, since the dialog is accepted without a further click.
TEST_F(DialogTest, OpenFolderInTheResultBoxShowsTheExportFolderAndStillAccepts)
{
    OpenedUrls opened;
    open();
    WhenShown<QMessageBox> box("export_message_box",
        [](QMessageBox* shown) { QTest::mouseClick(buttonWithText(shown, "Open folder"), Qt::LeftButton); });
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    QTest::mouseClick(child<QPushButton>("exportButton"), Qt::LeftButton);
    ASSERT_TRUE(accepted.wait(60000) || accepted.size() == 1);
    EXPECT_EQ(box.seen, 1);
    EXPECT_EQ(opened.urls, QList<QUrl>({ QUrl::fromLocalFile(folder.filePath("maps")) }));
}

// Holds every render request until released, so that a cancel lands while the export is under way.
class HeldDelegate : public UniformDelegate
{
public:
    // While holding, the request and its callback are stored by value and nothing is rendered, so
    // the export cannot finish. Afterwards requests go straight to the base class.
    void render(const RenderDescList& descs, TextureRenderCallback callback) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (holding) {
            held.push_back({ descs, callback });
            return;
        }
        UniformDelegate::render(descs, callback);
    }
    void release()
    {
        std::vector<std::pair<RenderDescList, TextureRenderCallback>> calls;
        {
            // The flag changes under the same lock that empties the queue. Otherwise a request
            // could be stored just after the swap and never be answered.
            std::lock_guard<std::mutex> lock(mutex);
            holding = false;
            calls.swap(held);
        }
        // Runs without the lock, because a callback may ask for another render, and the mutex
        // cannot be locked twice by one thread.
        for (auto& [descs, callback] : calls)
            UniformDelegate::render(descs, callback);
    }
    std::mutex mutex;
    bool holding = true;
    std::vector<std::pair<RenderDescList, TextureRenderCallback>> held;
};

TEST_F(DialogTest, ACancelledExportEnablesTheDialogAgainWithoutAMessage)
{
    auto* held = new HeldDelegate;
    // Installed before the export starts, so that its first render request is already held.
    RenderService::instance().setDelegate(held);
    open();
    // The empty name matches any message box. Its count must stay 0, since a cancel is the user's
    // own choice and needs no message.
    WhenShown<QMessageBox> anyBox(QString(), [](QMessageBox* box) { box->reject(); });
    QSignalSpy finished(dialog.get(), &MapExportDialog::exportFinished);
    QTest::mouseClick(child<QPushButton>("exportButton"), Qt::LeftButton);
    ASSERT_NE(dialog->progressDialog(), nullptr);
    ASSERT_TRUE(waitFor([&] { return dialog->progressDialog()->isVisible(); }, 20000)); // after its minimum duration
    // A QCloseEvent starts out accepted, so finding it not accepted proves that the dialog refused
    // to close.
    QCloseEvent close;
    QApplication::sendEvent(dialog.get(), &close);
    EXPECT_FALSE(close.isAccepted()); // no close while exporting
    QTest::mouseClick(dialog->progressDialog()->cancelButton(), Qt::LeftButton);
    // Released only after the cancel. The other way round, the export could run to its end and
    // report success.
    held->release();
    ASSERT_TRUE(finished.wait(60000) || finished.size() == 1);
    EXPECT_EQ(finished[0][0].toInt(), 4);
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(anyBox.seen, 0);
    // The progress dialog may go away a little after the finished signal. The result of the wait
    // is not used, because the assertion below decides.
    waitFor([&] { return dialog->progressDialog() == nullptr; });
    ASSERT_EQ(dialog->progressDialog(), nullptr);
}

TEST_F(DialogTest, AFailedWriteShowsTheErrorBoxAndTheDialogStaysUsable)
{
    const QStringList planned = plannedFiles();
    ASSERT_FALSE(planned.isEmpty());
    // Creating a folder with the file's own path makes the write fail while the export folder
    // itself stays usable, so the error comes from the export and not from the check of the
    // folder.
    ASSERT_TRUE(QDir().mkpath(planned.first())); // a folder where a file should go
    open();
    QString boxText;
    WhenShown<QMessageBox> error("export_error_message_box", [&boxText](QMessageBox* box) {
        boxText = box->text();
        box->accept();
    });
    QSignalSpy finished(dialog.get(), &MapExportDialog::exportFinished);
    QTest::mouseClick(child<QPushButton>("exportButton"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000) || finished.size() == 1);
    EXPECT_EQ(finished[0][0].toInt(), 3);
    // The box may show up after the finished signal, so the test lets the event loop run until it
    // has been answered.
    waitFor([&] { return error.seen == 1; });
    ASSERT_EQ(error.seen, 1);
    ASSERT_TRUE(waitFor([&] { return dialog->isEnabled(); }));
    EXPECT_EQ(boxText, "Error during the export (see logs).");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(child<QPushButton>("exportButton")->isEnabled());
}

TEST_F(DialogTest, AFolderThatCannotBeMadeIsReportedAndNothingIsSaved)
{
    open();
    // On Linux this path leads through a sysfs file, so no folder can be created below it,
    // whatever rights the user has. The call changes the form but not the stored configuration.
    dialog->setExportPath(QStringLiteral("/sys/devices/system/cpu/possible/maps"));
    QString boxText;
    WhenShown<QMessageBox> warning("export_warning_message_box", [&boxText](QMessageBox* box) {
        boxText = box->text();
        box->accept();
    });
    QTest::mouseClick(child<QPushButton>("exportButton"), Qt::LeftButton);
    // Checked without waiting: the warning is shown and answered inside the click itself, through
    // a nested event loop.
    EXPECT_EQ(warning.seen, 1);
    EXPECT_EQ(boxText, "Couldn't create export directory: \n/sys/devices/system/cpu/possible/maps");
    EXPECT_TRUE(dialog->isEnabled());
    // The folder is created before the choices are saved and before a job exists. After a failure
    // the configuration therefore keeps its old path and there is no job to clean up.
    EXPECT_EQ(configuration.exportPath(), folder.filePath("maps"));
    EXPECT_EQ(dialog->exportJob(), nullptr);
}

#include "ExportDialogsTest.moc"
