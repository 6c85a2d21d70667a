// The export-preset editor on real widgets: the output-map editors and their channel slots driven through
// their buttons, drops and menus, with the edits applied through a data controller without undo; and the
// whole editor on a real shelf in a temporary folder, each gesture read back from the preset file by the
// data format's own outside reader.

#include "data/src/DataContext.h"
#include "datautils/tests/DocumentFixture.h"
#include "dataviews/src/DataController.h"
#include "export/src/ExportPlaceholders.h"
#include "export/src/MapID.h"
#include "export/src/MapIDColor.h"
#include "export/src/MapIDMimeData.h"
#include "export/src/MaterialInfoWidget.h"
#include "export/src/PresetConfigurationView.h"
#include "export/src/PresetConfigurationWidget.h"
#include "export/src/PresetMapView.h"
#include "export/src/ResourceExportPresetModel.h"
#include "painteditor/tests/WaitFor.h"
#include "resourceexportpreset/src/DataExportPreset.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resources/src/ResourcesManager.h"
#include "shelfagent/src/ShelfAgent_.h"
#include "shelfagent/src/Shelves.h"
#include "utils/src/SignalConnections.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSet>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace Qvx;
using Qvx::test::waitFor;

namespace {

// Chooses the entry `text` of the next menu that shows, from the event loop (the menus run modally).
class ChooseInMenu : public QObject
{
public:
    // Create one in the scope that makes the gesture, before the gesture: a modal menu blocks its
    // caller, and only the timer, fired by the menu's own event loop, can then answer it. If no
    // menu appears, the polling lasts until the object goes out of scope.
    explicit ChooseInMenu(const QString& text)
    {
        connect(&timer_, &QTimer::timeout, this, [this, text] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* menu = qobject_cast<QMenu*>(widget);
                if (!menu || !menu->isVisible())
                    continue;
                // Stopped before the entries are read, so one object answers one menu. A second
                // tick on the same menu would add its texts to `seen` twice and break the exact
                // lists the tests compare.
                timer_.stop();
                QAction* wanted = nullptr;
                for (QAction* action : menu->actions()) {
                    // Entries without text are recorded too, which is why the expected lists begin
                    // with an empty string.
                    seen << action->text();
                    if (action->text() == text)
                        wanted = action;
                }
                if (!wanted) {
                    // Closing without a choice ends the modal run, so a test with a wrong or
                    // deliberately unknown entry goes on instead of hanging.
                    menu->close();
                    return;
                }
                // As the keyboard chooses: the entry made active, then Return.
                menu->setActiveAction(wanted);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        });
        timer_.start(10);
    }
    // The texts in menu order, filled whether or not the wanted entry exists; empty as long as no
    // menu has shown.
    QStringList seen;

private:
    QTimer timer_;
};

// Drops `id` on `target` as a drag from an input list would.
void dropMapId(QWidget* target, const MapID& id)
{
    // The events hold just a pointer to the payload. It can live on the stack because sendEvent
    // returns after the handler is done, including a menu that the drop runs modally.
    MapIDMimeData payload(id);
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(centre, Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Moves a map as its grip would: the payload is the uid in decimal text under the format
// "mapExport", and the height of the drop point tells whether the map goes before or after the
// target.
void dropMapUid(QWidget* target, quint64 uid, bool lowerHalf)
{
    QMimeData payload;
    payload.setData(QStringLiteral("mapExport"), QByteArray::number(uid));
    // The extreme rows leave no doubt about the half: on a target 100 pixels high the drop is at y
    // 99 for the lower half and at y 0 for the upper.
    const QPoint at(target->width() / 2, lowerHalf ? target->height() - 1 : 0);
    // As a real drag does: it enters the target first.
    QDragEnterEvent enter(at, Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The stored values of one output channel in plain types that EXPECT_EQ can compare and print.
struct Channel
{
    int type;
    // In the form of MapID::toStoredBytes(), so an expected id is compared after the same
    // conversion.
    QByteArray id;
    // The stored number of the component taken from the source; the tests below find 1 after "G
    // Channel" and 4 after "Gray Channel".
    int component;
};

// Reads the document at the time of the call. The result does not follow later edits, so call it
// again after each gesture.
Channel channelOf(const Object& map, int index)
{
    const Struct channel = map.getStructAt("channels", index);
    return { channel.getPrimitive("mapIdType").enumValue().value,
        QByteArray::fromStdString(channel.getPrimitive("mapId").stringValue()),
        channel.getPrimitive("channelSrc").enumValue().value };
}

struct MapViewTest : ::testing::Test
{
    // The order matters: the root is created by its class name, so the classes are registered
    // first, and the controller is connected before any gesture, since the tests expect the view's
    // edits to arrive in the document through it.
    MapViewTest()
    {
        ExportData::registerExportDataClasses();
        context.setRoot(context.createObject("DataExportPreset"));
        connectSlotsByName(&view, &controller);
        view.setData(context.root());
        view.resize(800, 500);
        view.show();
    }
    Object preset() const { return context.root(); }
    // The patterns in array order, so one comparison checks names, number and order of the maps.
    QStringList paths() const
    {
        QStringList out;
        for (int i = 0; i < int(preset().arraySize("maps")); ++i)
            out << QString::fromStdString(preset().getObjectAt("maps", i).getPrimitive("path").stringValue());
        return out;
    }
    // The name must be that of a tool button in the view, as the result of the search is not
    // checked. The search is repeated for the release, so a button replaced during the press would
    // not be used through an old pointer.
    void press(const char* button)
    {
        QTest::mousePress(view.findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        QTest::mouseRelease(view.findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    // Declared first and so destroyed last: the view and then the controller are gone before the
    // data they work on.
    DataContext context;
    DataController controller { nullptr };
    PresetConfigurationView view;
};

} // namespace

// The expected index counts in the list without the moved map. Map 0 dropped after map 2 aims at
// gap 3, and taking it out of its old place shifts that to 2. Map 0 dropped before map 1 aims at
// gap 1, which shifts to 0, its present place, so the answer is -1 for no move.
TEST(PresetMapOrder, MovesLandAtTheIndexOfTheirDrop)
{
    const struct
    {
        int from, onto;
        bool after;
        // The final index of the moved map, or -1 when the drop would leave the order as it is.
        int expected;
    } rows[] = {
        { 0, 2, false, 1 },
        { 0, 2, true, 2 },
        { 2, 0, false, 0 },
        { 2, 0, true, 1 },
        { 1, 1, false, -1 },
        { 2, 2, true, -1 },
        { 0, 1, false, -1 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(movedMapIndex(row.from, row.onto, row.after), row.expected) << row.from << " " << row.onto;
}

TEST_F(MapViewTest, AddButtonsMakeUniquePatternsAndTheirSlots)
{
    press("addRgbMap");
    press("addRgbMap");
    press("addRgbMap");
    press("addRgbaSplittedMap");
    press("addLumMap");
    EXPECT_EQ(paths(), QStringList({ "RGB", "RGB_1", "RGB_2", "RGB Alpha", "Grayscale" }));
    // Taken after the last press, so the list holds an editor for each of the five maps, in the
    // order of the maps.
    const QList<PresetMapView*> editors = view.mapViews();
    ASSERT_EQ(editors.size(), 5);
    EXPECT_EQ(view.findChild<QLabel*>("outputMapsCountLabel")->text(), "5 output maps will be exported.");
    // RGB: one collapsed slot of three Default black channels; R+G+B+A: R, G, B and a Default white A.
    ASSERT_EQ(editors[0]->channelSlots().size(), 1);
    EXPECT_EQ(editors[0]->channelSlots()[0]->toolTip(), "Default black");
    ASSERT_EQ(editors[3]->channelSlots().size(), 4);
    EXPECT_EQ(editors[3]->channelSlots()[3]->toolTip(), "Default white");
    // The white of the alpha channel is real data in the document, a constant with id 1, and not
    // just a tool tip.
    EXPECT_EQ(channelOf(preset().getObjectAt("maps", 3), 3).id, MapID(MapIdType::Constant, 1u).toStoredBytes());
    ASSERT_EQ(editors[4]->channelSlots().size(), 1);

    // A pattern "rgb" does not count: the comparison is case-sensitive.
    preset().getObjectAt("maps", 0).setPrimitive("path", Primitive(std::string("rgb")));
    // Map 0 now reads "rgb" and the other two "RGB_1" and "RGB_2", so no pattern equals "RGB" and
    // the name comes back without a suffix.
    EXPECT_EQ(uniqueMapPath(preset(), "RGB"), "RGB");
}

TEST_F(MapViewTest, DropsFillChannelsThroughTheSourceMenu)
{
    press("addRgbMap");
    PresetMapView* editor = view.mapViews().value(0);
    ASSERT_TRUE(editor);
    const MapID baseColor(MapIdType::DocumentChannel, 1u);
    {
        // The chooser must outlive the drop, and the drop returns once its menu is answered;
        // `seen` is therefore complete on the next line.
        ChooseInMenu choose("Gray Channel");
        dropMapId(editor->channelSlots()[0], baseColor);
        EXPECT_EQ(choose.seen,
            QStringList({ "", "RGB Channels", "Gray Channel", "R Channel", "G Channel", "B Channel", "A Channel" }));
    }
    // A handle on the map in the document, not a snapshot: the checks further down read later
    // edits through it.
    const Object map = preset().getObjectAt("maps", 0);
    // A collapsed slot stands for three channels, so one grey choice has to write the same source
    // and component into each of them.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(channelOf(map, i).type, int(MapIdType::DocumentChannel));
        EXPECT_EQ(channelOf(map, i).component, 4);
    }
    // The editors catch up with the document in the event loop. The result of the wait is left to
    // the assertion after it, which reports the actual size if the time runs out.
    waitFor([&] { return editor->channelSlots().size() == 1; });
    ASSERT_EQ(editor->channelSlots().size(), 1);
    EXPECT_TRUE(editor->channelSlots()[0]->toolTip().endsWith(" (Grayscale)"));

    // The red channel of another source: the colour channels can no longer show as one slot.
    QAction* split = nullptr;
    for (QAction* action : editor->channelSlots()[0]->actions()) // the entries of the slot's menu
        if (action->objectName() == "splitAction")
            split = action;
    ASSERT_TRUE(split);
    // Triggers the action directly, without opening the menu; splitting through the menu itself is
    // covered in the shelf test below.
    split->trigger();
    waitFor([&] { return editor->channelSlots().size() == 3; });
    ASSERT_EQ(editor->channelSlots().size(), 3);
    {
        ChooseInMenu choose("R Channel");
        // After the split, slot 0 stands for the red channel alone, so this drop must leave
        // channels 1 and 2 on the document channel.
        dropMapId(editor->channelSlots()[0], MapID(MapIdType::MeshMap, 6u));
        EXPECT_FALSE(choose.seen.contains("RGB Channels")); // a single slot takes no three channels
    }
    EXPECT_EQ(channelOf(map, 0).type, int(MapIdType::MeshMap));
    // Channel 0 now comes from mesh map 6 and channels 1 and 2 from document channel 1. One slot
    // cannot show two sources, so collapsing is ruled out and the editor has to stay split.
    ASSERT_TRUE(waitFor([&] { return !editor->canCollapse(); }));
    EXPECT_TRUE(editor->isSplit());

    // A single-channel source offers only grey and alpha; a dismissed menu changes nothing.
    {
        // No entry has this text, so the chooser records the entries and then closes the menu,
        // which stands for a user who dismisses it.
        ChooseInMenu choose("nothing of that name");
        dropMapId(editor->channelSlots()[1], MapID(MapIdType::MeshMap, 1u));
        EXPECT_EQ(choose.seen, QStringList({ "", "Gray Channel", "A Channel" }));
    }
    EXPECT_EQ(channelOf(map, 1).type, int(MapIdType::DocumentChannel));

    // Placeholders are appended to the pattern and written at once.
    editor->pathEditor()->setText("$textureSet_");
    // The signal is emitted by hand with the menu's own action, so the menu need not open. The
    // pattern is read right after it with no wait: the edit must reach the document inside the
    // signal.
    auto* placeholders = editor->findChild<QToolButton*>("placeHoldersButton");
    for (QAction* action : placeholders->menu()->actions())
        if (action->text() == "$mesh")
            emit placeholders->triggered(action);
    EXPECT_EQ(map.getPrimitive("path").stringValue(), "$textureSet_$mesh");
    // The pattern refuses the characters no file name may hold, and keeps sub-folders.
    editor->pathEditor()->clear();
    // Typed key by key because QLineEdit applies its validator to user input and not to setText().
    // The colon and the asterisk are refused one at a time while the letters around them and the
    // slash get in.
    QTest::keyClicks(editor->pathEditor(), "maps/a:b*c");
    EXPECT_EQ(editor->pathEditor()->text(), "maps/abc");
}

TEST_F(MapViewTest, GripDropsMoveMapsAndStrayUidsAreIgnored)
{
    // The starting order is "Grayscale", "RGB", "RGB Alpha".
    press("addLumMap");
    press("addRgbMap");
    press("addRgbaMap");
    const QList<PresetMapView*> editors = view.mapViews();
    ASSERT_EQ(editors.size(), 3);
    // Map 0 dropped on the lower half of map 2: after it.
    dropMapUid(editors[2], preset().getObjectAt("maps", 0).uid(), true);
    waitFor([&] { return paths() == QStringList({ "RGB", "RGB Alpha", "Grayscale" }); });
    ASSERT_EQ(paths(), QStringList({ "RGB", "RGB Alpha", "Grayscale" }));
    // The preset's own uid, or an uid of nothing, moves and saves nothing.
    dropMapUid(view.mapViews()[0], preset().uid(), false);
    dropMapUid(view.mapViews()[0], 987654321u, false);
    // There is no change to wait for when nothing should happen. Two rounds let queued work run,
    // and the work it queues in turn, so that an unwanted move would show in the check.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(paths(), QStringList({ "RGB", "RGB Alpha", "Grayscale" }));

    // Duplicate lands after its source with its pattern; remove (queued) takes a map out.
    QTest::mousePress(view.mapViews()[0]->findChild<QToolButton*>("duplicateButton"), Qt::LeftButton);
    // Checked without a wait, as the duplicate is made during the press. The copy keeps "RGB" as
    // it is; unlike the add buttons, duplicating does not make the pattern unique.
    EXPECT_EQ(paths(), QStringList({ "RGB", "RGB", "RGB Alpha", "Grayscale" }));
    // With the duplicate in place index 3 is the "Grayscale" map, so its removal leaves the other
    // three in order.
    QTest::mousePress(view.mapViews()[3]->findChild<QToolButton*>("removeButton"), Qt::LeftButton);
    waitFor([&] { return paths() == QStringList({ "RGB", "RGB", "RGB Alpha" }); });
    ASSERT_EQ(paths(), QStringList({ "RGB", "RGB", "RGB Alpha" }));
}

TEST_F(MapViewTest, TheChannelButtonDrawsItsComponentBarInItsSourceColour)
{
    press("addLumMap");
    PresetMapView* editor = view.mapViews().value(0);
    ASSERT_TRUE(editor);
    {
        ChooseInMenu choose("Gray Channel");
        dropMapId(editor->channelSlots()[0], MapID(MapIdType::DocumentChannel, 1u));
    }
    // The slot list is tested for emptiness before it is indexed, because the condition is polled
    // while the editor may be refreshing.
    ASSERT_TRUE(waitFor([&] {
        return !editor->channelSlots().isEmpty() && editor->channelSlots()[0]->toolTip().contains("Grayscale");
    }));
    // Looked up after the wait, so it belongs to the slot that shows the new source even if the
    // drop replaced the earlier one.
    auto* button = editor->channelSlots()[0]->findChild<QToolButton*>("channelButton");
    ASSERT_TRUE(button);
    // The pixel positions below hold for this size, with one image pixel to each widget pixel.
    button->setFixedSize(40, 30);
    button->setProperty("grayChannel", QColor(10, 200, 30));
    button->setProperty("shadowColor", QColor(200, 10, 200));
    const QImage grab = button->grab().toImage();
    // The bar: 24 x 2 pixels at (6, 22), over its shadow one pixel lower.
    EXPECT_EQ(QColor(grab.pixel(10, 22)), QColor(10, 200, 30));
    EXPECT_EQ(QColor(grab.pixel(29, 23)), QColor(10, 200, 30));
    EXPECT_EQ(QColor(grab.pixel(10, 24)), QColor(200, 10, 200));
    EXPECT_NE(QColor(grab.pixel(31, 22)), QColor(10, 200, 30));
}

TEST_F(MapViewTest, EachComponentDrawsItsOwnBarOverTheSourceTint)
{
    // Map 0 has a slot of one channel for the single components; map 1 has the collapsed slot that
    // "RGB Channels" needs.
    press("addLumMap");
    press("addRgbMap");
    const MapID baseColor(MapIdType::DocumentChannel, 1u);
    // The button of slot `slot` of map `map`, with colours of its own, at a size that leaves the bar clear of
    // the label and of the menu arrow.
    const auto buttonOf = [this](int map, int slot) {
        // A missing slot gives null here and so a null button, which the callers assert on.
        QWidget* channel = view.mapViews().value(map)->channelSlots().value(slot);
        auto* button = channel ? channel->findChild<QToolButton*>("channelButton") : nullptr;
        if (button) {
            // Size and colours are set on each call, because a drop may have put a new button in
            // the slot. Fetch the button again after each drop and before grabbing it.
            button->setFixedSize(40, 30);
            for (const auto& [name, colour] :
                { std::pair { "redChannel", QColor(250, 0, 0) }, { "greenChannel", QColor(0, 250, 0) },
                    { "blueChannel", QColor(0, 0, 250) }, { "grayChannel", QColor(120, 120, 120) },
                    { "alphaChannel", QColor(0, 0, 0) }, { "shadowColor", QColor(200, 10, 200) } })
                button->setProperty(name, colour);
        }
        return button;
    };
    // Grabbed before the first drop: the slot has no source yet, so this image is the untinted
    // base for the blend computed below. It has the same size and colours as the later grabs.
    QToolButton* unused = buttonOf(0, 0);
    ASSERT_TRUE(unused);
    const QImage plain = unused->grab().toImage();

    const struct
    {
        int map;
        const char* entry;
        const char* shown; // the end of the slot's tool tip
        // The samples fall into the three thirds of the 24 pixel bar that starts at x 6: 6 to 13,
        // 14 to 21 and 22 to 29. A single component has the same colour in each third, RGB a
        // different one.
        QColor left, middle, right; // the bar at x 10, 18 and 26 of row 22
    } rows[] = {
        { 0, "R Channel", "(Red)", QColor(250, 0, 0), QColor(250, 0, 0), QColor(250, 0, 0) },
        { 0, "G Channel", "(Green)", QColor(0, 250, 0), QColor(0, 250, 0), QColor(0, 250, 0) },
        { 0, "B Channel", "(Blue)", QColor(0, 0, 250), QColor(0, 0, 250), QColor(0, 0, 250) },
        { 0, "Gray Channel", "(Grayscale)", QColor(120, 120, 120), QColor(120, 120, 120), QColor(120, 120, 120) },
        { 1, "RGB Channels", "(RGB)", QColor(250, 0, 0), QColor(0, 250, 0), QColor(0, 0, 250) },
    };
    // The first four rows drop on the same slot, each replacing the choice of the row before.
    for (const auto& row : rows) {
        {
            ChooseInMenu choose(row.entry);
            dropMapId(view.mapViews()[row.map]->channelSlots()[0], baseColor);
        }
        // The source stays the same from row to row, so the end of the tool tip is what tells this
        // row's component from the one before.
        ASSERT_TRUE(waitFor([&] {
            return view.mapViews()[row.map]->channelSlots().value(0)
                && view.mapViews()[row.map]->channelSlots()[0]->toolTip().endsWith(row.shown);
        }));
        QToolButton* button = buttonOf(row.map, 0);
        ASSERT_TRUE(button) << row.entry;
        const QImage grab = button->grab().toImage();
        EXPECT_EQ(QColor(grab.pixel(10, 22)), row.left) << row.entry;
        EXPECT_EQ(QColor(grab.pixel(18, 22)), row.middle) << row.entry;
        EXPECT_EQ(QColor(grab.pixel(26, 22)), row.right) << row.entry;
        EXPECT_EQ(QColor(grab.pixel(10, 24)), QColor(200, 10, 200)) << row.entry; // the shadow below

        // Below the label and left of the bar: the plain button tinted by the source's colour at alpha 80.
        const QColor under = plain.pixelColor(4, 18), tint = MapIDColor::instance()->colorFor(baseColor);
        const QColor seen = grab.pixelColor(4, 18);
        // Source-over blending in whole numbers: alpha 80 leaves the base a weight of 255 - 80 =
        // 175. A base of 200 under a tint of 100 gives (35000 + 8000) / 255 = 168. The tolerance
        // of 2 absorbs differences in rounding.
        const auto blend = [](int base, int over) { return (base * 175 + over * 80) / 255; };
        EXPECT_NEAR(seen.red(), blend(under.red(), tint.red()), 2) << row.entry;
        EXPECT_NEAR(seen.green(), blend(under.green(), tint.green()), 2) << row.entry;
        EXPECT_NEAR(seen.blue(), blend(under.blue(), tint.blue()), 2) << row.entry;
    }

    // Alpha: a checkerboard of white and the alpha colour, cells three pixels wide once stretched to the bar.
    {
        ChooseInMenu choose("A Channel");
        dropMapId(view.mapViews()[0]->channelSlots()[0], baseColor);
    }
    ASSERT_TRUE(waitFor([&] {
        return view.mapViews()[0]->channelSlots().value(0)
            && view.mapViews()[0]->channelSlots()[0]->toolTip().endsWith("(Alpha)");
    }));
    QToolButton* alpha = buttonOf(0, 0);
    ASSERT_TRUE(alpha);
    const QImage grab = alpha->grab().toImage();
    // Eight samples, at x 6, 9 and so on to 27, one for each cell. Comparing them as a set shows
    // that just two colours occur; the check of two neighbours after it shows that they change
    // from cell to cell at the start of the bar. Black is the alpha colour set by buttonOf.
    QSet<QRgb> cells;
    for (int x = 6; x < 30; x += 3)
        cells << grab.pixel(x, 22);
    EXPECT_EQ(cells, QSet<QRgb>({ QColor(Qt::white).rgb(), QColor(Qt::black).rgb() }));
    EXPECT_NE(grab.pixel(6, 22), grab.pixel(9, 22));
}

namespace {

// The preset file as the data format's own outside reader decodes it.
QJsonObject readPresetFile(const QString& file)
{
    // Runs outside this process, so it sees what is really on disk. If the reader cannot start,
    // runs past 30 seconds or prints no valid JSON, the result is an empty object.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/data/tests/codec/read_codec.py"), file });
    reader.waitForFinished(30000);
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object().value("root").toObject();
}

QJsonArray mapsOf(const QJsonObject& root)
{
    // The reader puts an object's fields under "members". A missing level turns into an empty
    // array, not an error.
    return root.value("members").toObject().value("maps").toArray();
}

struct PresetEditorTest : ::testing::Test
{
    // Shelves is a singleton shared with other tests, so it is emptied before the temporary folder
    // becomes its user shelf. Making that shelf the default is what sends new presets to the place
    // where presetFile() looks.
    PresetEditorTest()
    {
        ExportData::registerExportDataClasses();
        Shelves::instance()->clear();
        Shelves::instance()->setCrawlThread(nullptr);
        EXPECT_TRUE(agent->addShelf(QStringLiteral("user"), QDir(dir.path()), false));
        agent->setDefaultShelf(QStringLiteral("user"));
    }
    // The agent goes first, while the shelves it works with are still registered; the temporary
    // folder and the registry are members and outlive this body.
    ~PresetEditorTest() override
    {
        agent.reset();
        Shelves::instance()->clear();
    }
    QString presetFile(const QString& name) const { return dir.filePath("export-presets/" + name + ".tlexp"); }

    // Declared before the agent, so it exists when the agent is built and is still there when the
    // destructor resets it.
    ResourcesManager_ registry;
    QTemporaryDir dir;
    std::unique_ptr<ShelfAgent_> agent = std::make_unique<ShelfAgent_>();
};

} // namespace

TEST_F(PresetEditorTest, EachGestureIsSavedIntoThePresetFile)
{
    PresetConfigurationWidget editor;
    editor.resize(1000, 600);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    PresetConfigurationView* view = editor.mapsView();
    EXPECT_FALSE(view->isEnabled()); // no preset on the shelves
    EXPECT_FALSE(editor.findChild<QFrame*>("inputsList")->isEnabled());
    // Qt disables the children of a disabled widget, so this list being enabled also shows that it
    // does not sit inside the "inputsList" frame.
    EXPECT_TRUE(editor.inputList(0)->isEnabled());
    EXPECT_EQ(editor.inputList(1)->model()->rowCount(), 7);
    ASSERT_EQ(editor.inputList(2)->model()->rowCount(), 13);
    EXPECT_EQ(editor.inputList(2)->model()->index(0, 0).data().toString(), "1/ior");
    EXPECT_EQ(editor.inputList(2)->model()->index(12, 0).data().toString(), "2D View");

    QTest::mousePress(editor.findChild<QToolButton*>("addPresetButton"), Qt::LeftButton);
    // The view becomes enabled once the new preset is selected, so the gestures on it have to wait
    // for this.
    ASSERT_TRUE(waitFor([&] { return view->isEnabled(); }));
    ASSERT_TRUE(QFileInfo::exists(presetFile("new_export_preset")));
    EXPECT_TRUE(mapsOf(readPresetFile(presetFile("new_export_preset"))).isEmpty());

    QTest::mousePress(view->findChild<QToolButton*>("addLumMap"), Qt::LeftButton);
    QTest::mousePress(view->findChild<QToolButton*>("addRgbMap"), Qt::LeftButton);
    ASSERT_EQ(view->mapViews().size(), 2);
    {
        ChooseInMenu choose("Gray Channel");
        // Given by name instead of by type and number; the file must hold it converted to a
        // virtual map.
        dropMapId(view->mapViews()[0]->channelSlots()[0], MapID(QStringLiteral("AO_Mixed")));
    }
    // Read with no wait after the drop: the edit has to be on disk by the time the gesture
    // returns.
    QJsonArray maps = mapsOf(readPresetFile(presetFile("new_export_preset")));
    ASSERT_EQ(maps.size(), 2);
    const QJsonObject gray = maps[0].toObject().value("members").toObject();
    EXPECT_EQ(gray.value("path").toString(), "Grayscale");
    const QJsonObject channel = gray.value("channels").toArray()[0].toObject().value("members").toObject();
    EXPECT_EQ(channel.value("mapIdType").toInt(), int(MapIdType::VirtualMap));
    EXPECT_EQ(channel.value("channelSrc").toInt(), 4);
    // The converted map is marked as used in its list ("Mixed AO", row 1), the others not.
    const auto markAlpha = [&editor](int row) {
        // Samples one pixel inside the row's 16 pixel icon. Alpha 80 means the translucent mark is
        // drawn there, 0 that the spot is empty.
        const QIcon icon = editor.inputList(2)->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        return icon.pixmap(16, 16).toImage().pixelColor(5, 5).alpha();
    };
    waitFor([&] { return markAlpha(1) == 80; });
    ASSERT_EQ(markAlpha(1), 80);
    EXPECT_EQ(markAlpha(0), 0);

    // Split the RGB map from its slot's menu, then fill its green channel alone.
    {
        ChooseInMenu choose("Split/Collapse RGB");
        // The press runs the menu modally and returns after the choice, so the chooser has to
        // exist before it.
        QTest::mousePress(
            view->mapViews()[1]->channelSlots()[0]->findChild<QToolButton*>("channelButton"), Qt::LeftButton);
    }
    waitFor([&] { return view->mapViews()[1]->channelSlots().size() == 3; });
    ASSERT_EQ(view->mapViews()[1]->channelSlots().size(), 3);
    {
        ChooseInMenu choose("G Channel");
        dropMapId(view->mapViews()[1]->channelSlots()[1], MapID(MapIdType::MeshMap, 6u));
    }
    maps = mapsOf(readPresetFile(presetFile("new_export_preset")));
    ASSERT_EQ(maps.size(), 2);
    const QJsonArray rgb = maps[1].toObject().value("members").toObject().value("channels").toArray();
    ASSERT_EQ(rgb.size(), 3);
    const QJsonObject green = rgb[1].toObject().value("members").toObject();
    EXPECT_EQ(green.value("mapIdType").toInt(), int(MapIdType::MeshMap));
    // Component 1 from mesh map 6 in green, while red below is still its default constant: the
    // drop wrote the one channel of its slot.
    EXPECT_EQ(green.value("channelSrc").toInt(), 1);
    EXPECT_EQ(rgb[0].toObject().value("members").toObject().value("mapIdType").toInt(), int(MapIdType::Constant));
    ASSERT_TRUE(waitFor([&] { return !view->mapViews()[1]->canCollapse(); }));

    // Move the grey map after the RGB one.
    dropMapUid(view->mapViews()[1], view->mapViews()[0]->data().uid(), true);
    // The condition reads the file itself, because the order on disk is what counts; each poll
    // starts the outside reader anew. "RGB" in first place means the grey map has moved behind it.
    waitFor([&] {
        return mapsOf(readPresetFile(presetFile("new_export_preset")))[0]
                   .toObject()
                   .value("members")
                   .toObject()
                   .value("path")
                   .toString()
            == "RGB";
    });
    ASSERT_EQ(mapsOf(readPresetFile(presetFile("new_export_preset")))[0]
                  .toObject()
                  .value("members")
                  .toObject()
                  .value("path")
                  .toString(),
        "RGB");

    // Rename through the list's item.
    auto* model = qobject_cast<QStandardItemModel*>(editor.presetList()->model());
    ASSERT_TRUE(model);
    // Changing the item's text is what an edit in the list ends in; the editor has to answer it by
    // saving the preset under the new file name.
    model->item(0)->setText("Studio");
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(presetFile("Studio")); }));
    // Both maps must survive the rename.
    EXPECT_EQ(mapsOf(readPresetFile(presetFile("Studio"))).size(), 2);

    // Typed names refuse the characters of paths and patterns.
    {
        // Declared before the name editor so that it is destroyed after it. In the other order the
        // host would delete its child and the unique_ptr would delete it again.
        QWidget host;
        std::unique_ptr<QWidget> nameEditor(
            editor.presetList()->itemDelegate()->createEditor(&host, QStyleOptionViewItem(), model->index(0, 0)));
        auto* line = qobject_cast<QLineEdit*>(nameEditor.get());
        ASSERT_TRUE(line && line->validator());
        // validate() takes the text and the cursor position by non-const reference, so both need
        // variables of their own.
        int at = 0;
        for (QString typed : { "a/b", "a:b", "a#b", "" }) {
            EXPECT_NE(line->validator()->validate(typed, at), QValidator::Acceptable) << typed.toStdString();
        }
        QString good = "Studio 2";
        EXPECT_EQ(line->validator()->validate(good, at), QValidator::Acceptable);
    }

    // Remove: the list empties and the editor shows nothing.
    QTest::mousePress(editor.findChild<QToolButton*>("removePresetButton"), Qt::LeftButton);
    // The effects are awaited one by one: the file goes, the list loses its row, and the view is
    // disabled as it was before the first preset.
    ASSERT_TRUE(waitFor([&] { return !QFileInfo::exists(presetFile("Studio")); }));
    waitFor([&] { return model->rowCount() == 0; });
    ASSERT_EQ(model->rowCount(), 0);
    ASSERT_TRUE(waitFor([&] { return !view->isEnabled(); }));
}

TEST_F(PresetEditorTest, ATextureSetRowFollowsEditsOfItsPreset)
{
    DataContext data;
    Object preset = data.createObject("DataExportPreset");
    Object map = data.createObject("DataExportMap");
    map.setPrimitive("path", Primitive(std::string("$textureSet_first")));
    preset.appendObject("maps", map);
    // Stores the preset on the default shelf; the returned pointer identifies it for the model and
    // for the later save.
    ResourceExportPreset* stored = agent->createExportPreset(preset);
    ASSERT_TRUE(stored);
    ResourceExportPresetModel presets(false);
    QStandardItem* item = presets.itemForPreset(stored);
    ASSERT_TRUE(item);

    DataUtilsTest::PaintDocument document;
    document.material.setPrimitive("sceneMaterialName", Primitive(std::string("Body")));
    // Passed to the row by pointer and declared before it, as the document is, so both outlive the
    // row.
    ExportPlaceholders placeholders(QVariant(), QUrl(), {});
    MaterialInfoWidget row(document.stack, true, &placeholders, {});
    // The row is given a URL and not the preset object, which is why a save that changes the URL
    // could leave it on the old version.
    row.setPreset(ResourceExportPresetModel::urlForItem(item));
    // The material is named "Body", so "$textureSet_first" expands to "Body_first".
    EXPECT_EQ(row.mapNames(), QStringList({ "Body_first" }));

    map.setPrimitive("path", Primitive(std::string("$textureSet_second")));
    agent->saveExportPreset(stored, preset); // a new version of the preset, and so a new URL
    // setPreset() is not called again: the row has to find the new version by itself and expand
    // its pattern to "Body_second".
    waitFor([&] { return row.mapNames() == QStringList({ "Body_second" }); });
    ASSERT_EQ(row.mapNames(), QStringList({ "Body_second" }));
}
