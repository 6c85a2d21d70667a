// The export-preset editor on real widgets: the output-map editors and their channel slots driven through
// their buttons, drops and menus, with the edits applied through a data controller without undo; and the
// whole editor on a real shelf in a temporary folder, each gesture read back from the preset file by the
// data format's own outside reader.

#include "data/src/DataContext.h"
#include "dataviews/src/DataController.h"
#include "export/src/MapID.h"
#include "export/src/MapIDMimeData.h"
#include "export/src/PresetConfigurationView.h"
#include "export/src/PresetConfigurationWidget.h"
#include "export/src/PresetMapView.h"
#include "export/src/ResourceExportPresetModel.h"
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
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <functional>
#include <gtest/gtest.h>

using namespace Qvx;

namespace {

// Chooses the entry `text` of the next menu that shows, from the event loop (the menus run modally).
class ChooseInMenu : public QObject
{
public:
    explicit ChooseInMenu(const QString& text)
    {
        connect(&timer_, &QTimer::timeout, this, [this, text] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* menu = qobject_cast<QMenu*>(widget);
                if (!menu || !menu->isVisible())
                    continue;
                timer_.stop();
                QAction* wanted = nullptr;
                for (QAction* action : menu->actions()) {
                    seen << action->text();
                    if (action->text() == text)
                        wanted = action;
                }
                if (!wanted) {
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
    QStringList seen;

private:
    QTimer timer_;
};

// Drops `id` on `target` as a drag from an input list would.
void dropMapId(QWidget* target, const MapID& id)
{
    MapIDMimeData payload(id);
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(centre, Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

void dropMapUid(QWidget* target, quint64 uid, bool lowerHalf)
{
    QMimeData payload;
    payload.setData(QStringLiteral("mapExport"), QByteArray::number(uid));
    const QPoint at(target->width() / 2, lowerHalf ? target->height() - 1 : 0);
    QDropEvent drop(at, Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

struct Channel
{
    int type;
    QByteArray id;
    int component;
};

Channel channelOf(const Object& map, int index)
{
    const Struct channel = map.getStructAt("channels", index);
    return { channel.getPrimitive("mapIdType").enumValue().value,
        QByteArray::fromStdString(channel.getPrimitive("mapId").stringValue()),
        channel.getPrimitive("channelSrc").enumValue().value };
}

struct MapViewTest : ::testing::Test
{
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
    QStringList paths() const
    {
        QStringList out;
        for (int i = 0; i < int(preset().arraySize("maps")); ++i)
            out << QString::fromStdString(preset().getObjectAt("maps", i).getPrimitive("path").stringValue());
        return out;
    }
    void press(const char* button)
    {
        QTest::mousePress(view.findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        QTest::mouseRelease(view.findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    DataContext context;
    DataController controller { nullptr };
    PresetConfigurationView view;
};

} // namespace

TEST(PresetMapOrder, MovesLandAtTheIndexOfTheirDrop)
{
    const struct
    {
        int from, onto;
        bool after;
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
    const QList<PresetMapView*> editors = view.mapViews();
    ASSERT_EQ(editors.size(), 5);
    EXPECT_EQ(view.findChild<QLabel*>("outputMapsCountLabel")->text(), "5 output maps will be exported.");
    // RGB: one collapsed slot of three Default black channels; R+G+B+A: R, G, B and a Default white A.
    ASSERT_EQ(editors[0]->channelSlots().size(), 1);
    EXPECT_EQ(editors[0]->channelSlots()[0]->toolTip(), "Default black");
    ASSERT_EQ(editors[3]->channelSlots().size(), 4);
    EXPECT_EQ(editors[3]->channelSlots()[3]->toolTip(), "Default white");
    EXPECT_EQ(channelOf(preset().getObjectAt("maps", 3), 3).id, MapID(MapIdType::Constant, 1u).toStoredBytes());
    ASSERT_EQ(editors[4]->channelSlots().size(), 1);

    // A pattern "rgb" does not count: the comparison is case-sensitive.
    preset().getObjectAt("maps", 0).setPrimitive("path", Primitive(std::string("rgb")));
    EXPECT_EQ(uniqueMapPath(preset(), "RGB"), "RGB");
}

TEST_F(MapViewTest, DropsFillChannelsThroughTheSourceMenu)
{
    press("addRgbMap");
    PresetMapView* editor = view.mapViews().value(0);
    ASSERT_TRUE(editor);
    const MapID baseColor(MapIdType::DocumentChannel, 1u);
    {
        ChooseInMenu choose("Gray Channel");
        dropMapId(editor->channelSlots()[0], baseColor);
        EXPECT_EQ(choose.seen,
            QStringList({ "", "RGB Channels", "Gray Channel", "R Channel", "G Channel", "B Channel", "A Channel" }));
    }
    const Object map = preset().getObjectAt("maps", 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(channelOf(map, i).type, int(MapIdType::DocumentChannel));
        EXPECT_EQ(channelOf(map, i).component, 4);
    }
    QTRY_COMPARE(editor->channelSlots().size(), 1);
    EXPECT_TRUE(editor->channelSlots()[0]->toolTip().endsWith(" (Grayscale)"));

    // The red channel of another source: the colour channels can no longer show as one slot.
    editor->setSplit(true);
    QTRY_COMPARE(editor->channelSlots().size(), 3);
    {
        ChooseInMenu choose("R Channel");
        dropMapId(editor->channelSlots()[0], MapID(MapIdType::MeshMap, 6u));
        EXPECT_FALSE(choose.seen.contains("RGB Channels")); // a single slot takes no three channels
    }
    EXPECT_EQ(channelOf(map, 0).type, int(MapIdType::MeshMap));
    QTRY_VERIFY(!editor->canCollapse());
    EXPECT_TRUE(editor->isSplit());

    // A single-channel source offers only grey and alpha; a dismissed menu changes nothing.
    {
        ChooseInMenu choose("nothing of that name");
        dropMapId(editor->channelSlots()[1], MapID(MapIdType::MeshMap, 1u));
        EXPECT_EQ(choose.seen, QStringList({ "", "Gray Channel", "A Channel" }));
    }
    EXPECT_EQ(channelOf(map, 1).type, int(MapIdType::DocumentChannel));

    // Placeholders are appended to the pattern and written at once.
    editor->pathEditor()->setText("$textureSet_");
    auto* placeholders = editor->findChild<QToolButton*>("placeHoldersButton");
    for (QAction* action : placeholders->menu()->actions())
        if (action->text() == "$mesh")
            emit placeholders->triggered(action);
    EXPECT_EQ(map.getPrimitive("path").stringValue(), "$textureSet_$mesh");
    // The pattern refuses the characters no file name may hold, and keeps sub-folders.
    editor->pathEditor()->clear();
    QTest::keyClicks(editor->pathEditor(), "maps/a:b*c");
    EXPECT_EQ(editor->pathEditor()->text(), "maps/abc");
}

TEST_F(MapViewTest, GripDropsMoveMapsAndStrayUidsAreIgnored)
{
    press("addLumMap");
    press("addRgbMap");
    press("addRgbaMap");
    const QList<PresetMapView*> editors = view.mapViews();
    ASSERT_EQ(editors.size(), 3);
    // Map 0 dropped on the lower half of map 2: after it.
    dropMapUid(editors[2], preset().getObjectAt("maps", 0).uid(), true);
    QTRY_COMPARE(paths(), QStringList({ "RGB", "RGB Alpha", "Grayscale" }));
    // The preset's own uid, or an uid of nothing, moves and saves nothing.
    dropMapUid(view.mapViews()[0], preset().uid(), false);
    dropMapUid(view.mapViews()[0], 987654321u, false);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(paths(), QStringList({ "RGB", "RGB Alpha", "Grayscale" }));

    // Duplicate lands after its source with its pattern; remove (queued) takes a map out.
    QTest::mousePress(view.mapViews()[0]->findChild<QToolButton*>("duplicateButton"), Qt::LeftButton);
    EXPECT_EQ(paths(), QStringList({ "RGB", "RGB", "RGB Alpha", "Grayscale" }));
    QTest::mousePress(view.mapViews()[3]->findChild<QToolButton*>("removeButton"), Qt::LeftButton);
    QTRY_COMPARE(paths(), QStringList({ "RGB", "RGB", "RGB Alpha" }));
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
    QTRY_VERIFY(!editor->channelSlots().isEmpty() && editor->channelSlots()[0]->toolTip().contains("Grayscale"));
    auto* button = editor->channelSlots()[0]->findChild<QToolButton*>("channelButton");
    ASSERT_TRUE(button);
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

namespace {

// The preset file as the data format's own outside reader decodes it.
QJsonObject readPresetFile(const QString& file)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/data/tests/codec/read_codec.py"), file });
    reader.waitForFinished(30000);
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object().value("root").toObject();
}

QJsonArray mapsOf(const QJsonObject& root)
{
    return root.value("members").toObject().value("maps").toArray();
}

struct PresetEditorTest : ::testing::Test
{
    PresetEditorTest()
    {
        ExportData::registerExportDataClasses();
        Shelves::instance()->clear();
        Shelves::instance()->setCrawlThread(nullptr);
        EXPECT_TRUE(agent->addShelf(QStringLiteral("user"), QDir(dir.path()), false));
        agent->setDefaultShelf(QStringLiteral("user"));
    }
    ~PresetEditorTest() override
    {
        agent.reset();
        Shelves::instance()->clear();
    }
    QString presetFile(const QString& name) const { return dir.filePath("export-presets/" + name + ".tlexp"); }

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
    EXPECT_TRUE(editor.inputList(0)->isEnabled());
    EXPECT_EQ(editor.inputList(1)->model()->rowCount(), 7);
    ASSERT_EQ(editor.inputList(2)->model()->rowCount(), 13);
    EXPECT_EQ(editor.inputList(2)->model()->index(0, 0).data().toString(), "1/ior");
    EXPECT_EQ(editor.inputList(2)->model()->index(12, 0).data().toString(), "2D View");

    QTest::mousePress(editor.findChild<QToolButton*>("addPresetButton"), Qt::LeftButton);
    QTRY_VERIFY(view->isEnabled());
    ASSERT_TRUE(QFileInfo::exists(presetFile("new_export_preset")));
    EXPECT_TRUE(mapsOf(readPresetFile(presetFile("new_export_preset"))).isEmpty());

    QTest::mousePress(view->findChild<QToolButton*>("addLumMap"), Qt::LeftButton);
    QTest::mousePress(view->findChild<QToolButton*>("addRgbMap"), Qt::LeftButton);
    ASSERT_EQ(view->mapViews().size(), 2);
    {
        ChooseInMenu choose("Gray Channel");
        dropMapId(view->mapViews()[0]->channelSlots()[0], MapID(QStringLiteral("AO_Mixed")));
    }
    QJsonArray maps = mapsOf(readPresetFile(presetFile("new_export_preset")));
    ASSERT_EQ(maps.size(), 2);
    const QJsonObject gray = maps[0].toObject().value("members").toObject();
    EXPECT_EQ(gray.value("path").toString(), "Grayscale");
    const QJsonObject channel = gray.value("channels").toArray()[0].toObject().value("members").toObject();
    EXPECT_EQ(channel.value("mapIdType").toInt(), int(MapIdType::VirtualMap));
    EXPECT_EQ(channel.value("channelSrc").toInt(), 4);
    // The converted map is marked as used in its list ("Mixed AO", row 1), the others not.
    const auto markAlpha = [&editor](int row) {
        const QIcon icon = editor.inputList(2)->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        return icon.pixmap(16, 16).toImage().pixelColor(5, 5).alpha();
    };
    QTRY_COMPARE(markAlpha(1), 80);
    EXPECT_EQ(markAlpha(0), 0);

    // Move the grey map after the RGB one.
    dropMapUid(view->mapViews()[1], view->mapViews()[0]->data().uid(), true);
    QTRY_COMPARE(mapsOf(readPresetFile(presetFile("new_export_preset")))[0]
                     .toObject()
                     .value("members")
                     .toObject()
                     .value("path")
                     .toString(),
        "RGB");

    // Rename through the list's item.
    auto* model = qobject_cast<QStandardItemModel*>(editor.presetList()->model());
    ASSERT_TRUE(model);
    model->item(0)->setText("Studio");
    QTRY_VERIFY(QFileInfo::exists(presetFile("Studio")));
    EXPECT_EQ(mapsOf(readPresetFile(presetFile("Studio"))).size(), 2);

    // Typed names refuse the characters of paths and patterns.
    {
        QWidget host;
        std::unique_ptr<QWidget> nameEditor(
            editor.presetList()->itemDelegate()->createEditor(&host, QStyleOptionViewItem(), model->index(0, 0)));
        auto* line = qobject_cast<QLineEdit*>(nameEditor.get());
        ASSERT_TRUE(line && line->validator());
        int at = 0;
        for (QString typed : { "a/b", "a:b", "a#b", "" }) {
            EXPECT_NE(line->validator()->validate(typed, at), QValidator::Acceptable) << typed.toStdString();
        }
        QString good = "Studio 2";
        EXPECT_EQ(line->validator()->validate(good, at), QValidator::Acceptable);
    }

    // Remove: the list empties and the editor shows nothing.
    QTest::mousePress(editor.findChild<QToolButton*>("removePresetButton"), Qt::LeftButton);
    QTRY_VERIFY(!QFileInfo::exists(presetFile("Studio")));
    QTRY_COMPARE(model->rowCount(), 0);
    QTRY_VERIFY(!view->isEnabled());
}
