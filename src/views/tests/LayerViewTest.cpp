// The layer row on the real panel over the layer-stack controller and the project's undo stack: its form and
// refresh, the effect markers, renaming and show/hide, the thumbnails' clicks with modifiers, the zone
// transitions, the context-menu kinds and the panel's saved zones.

#include "views/src/LayerView.h"

#include "AppDocument.h"
#include "AppStyleSheet.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/LayerInstance.h"
#include "dataviews/src/DataLayersStackController.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7widgets/src/EditLabel.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/ListView.h"
#include "painteditor/src/LayersStackStateData.h"
#include "views/src/ActionsStackView.h"
#include "views/src/LayersStackView.h"
#include "views/src/ModalRunner.h"

#include "data/src/DataArray.h"
#include "data/src/DataObjectModel.h"
#include "data/src/DataTypeRegistry.h"
#include "paintdata/src/PaintDataClassMacros.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <typeinfo>

// A state record built by hand, whose entries hold the layer uid as another kind than the stored format's.
// clang-format off
#define VIEWSTEST_HAND_LAYER_STATE_FIELDS_(F) \
    F(std::int32_t, layerUid, 0) \
    F(bool, maskSelected, 0)
#define VIEWSTEST_HAND_STACK_STATE_FIELDS_(F) \
    F(::Qvx::PaintData::DataArray<::ViewsTest::HandLayerState>, layersState, 0)
// clang-format on

namespace ViewsTest {

class HandLayerState : public Qvx::PaintData::DataContentBase
{
    QVX_DATA_CLASS(HandLayerState)
    QVX_PAINTDATA_MEMBERS(VIEWSTEST_HAND_LAYER_STATE_FIELDS_)
};

class HandStackState : public Qvx::PaintData::DataObjectBase
{
    QVX_DATA_CLASS(HandStackState)
    QVX_PAINTDATA_MEMBERS(VIEWSTEST_HAND_STACK_STATE_FIELDS_)
};

QVX_PAINTDATA_DESCRIPTOR(HandLayerState, ::Qvx::PaintData::DataContentBase, VIEWSTEST_HAND_LAYER_STATE_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(HandStackState, ::Qvx::PaintData::DataObjectBase, VIEWSTEST_HAND_STACK_STATE_FIELDS_)

namespace {

using Qvx::LayersStackView;
using Qvx::LayerView;
using Qvx::SelectionItem;

// Records the texts of each popped-up menu and triggers the entry a test names.
class MenuRunner : public Qvx::ModalRunner
{
public:
    QAction* execMenu(QMenu& menu, const QPoint&) override
    {
        QStringList texts;
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions()) {
            texts << action->text();
            if (!choose.isEmpty() && action->text() == choose && action->isEnabled())
                chosen = action;
        }
        shown << texts;
        if (chosen)
            chosen->trigger();
        return chosen;
    }
    QList<QStringList> shown;
    QString choose;
};

class LayerRow : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        doc.layers.clearArray("items");
        // Bottom to top: a paint layer with an effect and a mask, a fill layer, a folder holding a paint layer.
        paint = named(Qvx::createPaintLayer(doc.context), "Paint");
        effect = Qvx::createLevelsFilter(doc.context, 1);
        paint.getObject("actions").appendObject("items", effect);
        Object mask = doc.context.createObject("DataStackActions");
        mask.appendObject("items", Qvx::createActionGroup(doc.context, true, true));
        paint.setObject("maskActions", mask);
        paint.setPrimitive("maskEnabled", Primitive(true));
        fillLayer = named(Qvx::createFillLayer(doc.context, 1, {}), "Fill");
        folder = named(Qvx::createFolder(doc.context), "Group");
        folder.setPrimitive("GUIcollapsedState", Primitive(false));
        inner = named(Qvx::createPaintLayer(doc.context), "Inner");
        folder.getObject("subStack").appendObject("items", inner);
        for (const Object& layer : { paint, fillLayer, folder })
            doc.layers.appendObject("items", layer);
        for (Object layer : { paint, fillLayer, folder, inner })
            setBlendings(layer, { 0x1 });

        window.resize(420, 560);
        view = new LayersStackView(&window);
        view->resize(420, 560);
        stackController = std::make_unique<Qvx::DataLayersStackController>(undo());
        Qvx::connectSlotsByName(view, stackController.get());
        view->setData(doc.layers);
        // The panel lists the channels the application announces.
        emit state->stackChannelsListChanged();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto made = std::make_unique<MenuRunner>();
        runner = made.get();
        Qvx::ModalRunner::install(std::move(made));
        QObject::connect(state, &Qvx::K7AppState::eventPosted, &window, [this](const Qvx::K7Event* event) {
            if (typeid(*event) == typeid(Qvx::DisplayLayerMaskEvent))
                ++maskEvents;
        });
    }
    void TearDown() override
    {
        Qvx::ModalRunner::install(nullptr);
        delete view;
        stackController.reset();
        AppDocument::TearDown();
    }

public:
    using AppDocument::undo;

    static Object named(Object layer, const std::string& label)
    {
        layer.setPrimitive("label", Primitive(label));
        return layer;
    }
    void setBlendings(Object layer, std::initializer_list<uint32_t> channels)
    {
        layer.clearArray("perChannelBlending");
        for (uint32_t channel : channels) {
            Qvx::Struct entry = doc.context.createStruct("DataBlending");
            entry.setPrimitive("channelTypes", Primitive(channel));
            layer.appendStruct("perChannelBlending", entry);
        }
    }
    LayerView* row(const Object& layer) const { return view->layerWidget(layer); }
    template <typename T = QWidget> T* part(const Object& layer, const char* name) const
    {
        LayerView* at = row(layer);
        EXPECT_NE(at, nullptr);
        return at ? at->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    void clickOn(QWidget* widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, modifiers, widget->rect().center());
    }
    // The layers of the panel's selection, by label, and the zone of each.
    std::string selection() const
    {
        std::string out;
        for (const SelectionItem& item : view->selectedItems())
            out += (out.empty() ? "" : ", ") + item.object.getByteArray("label") + (item.zone ? "/mask" : "");
        return out;
    }
    // A right click as the display delivers it: the press on the widget, then the context-menu event.
    void rightClick(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        const QPoint at = widget->rect().center();
        QPointer<QWidget> guard(widget);
        QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, at);
        ASSERT_FALSE(guard.isNull()) << "the press rebuilt the row";
        QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
    }
    QStringList roleTexts(int role) const
    {
        QStringList texts;
        for (QAction* action : view->layerActions()->actions(role))
            texts << action->text();
        return texts;
    }
    bool marked(const Object& layer, const char* line) const
    {
        return part<QFrame>(layer, line)->property("hasChildren").toBool();
    }

    Object paint, effect, fillLayer, folder, inner;
    QWidget window;
    LayersStackView* view = nullptr;
    std::unique_ptr<Qvx::DataLayersStackController> stackController;
    MenuRunner* runner = nullptr;
    int maskEvents = 0;
};

TEST_F(LayerRow, TheFormNamesEveryPartAndTheRefreshFillsThem)
{
    LayerView* at = row(paint);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->objectName(), QStringLiteral("LayerView"));
    for (const char* name : { "layerContent", "contentWidget", "layerWidget", "contentZone", "contentIcon", "fillIcon",
             "contentEffectsLine", "maskZone", "maskIcon", "maskEffectsLine", "name", "layerPropertiesButton",
             "blendingMode", "opacity", "actionsFrame" })
        EXPECT_NE(at->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    for (const char* name : { "verticalLayout_3", "horizontalLayout_4", "verticalLayout_2", "horizontalLayout",
             "verticalLayout_6", "verticalLayout_4", "verticalLayout", "effectsGeneralLayout", "actionsLayout" })
        EXPECT_NE(at->findChild<QLayout*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(at->layerWidget(), part(paint, "layerWidget"));
    EXPECT_EQ(part<QFrame>(paint, "contentEffectsLine")->toolTip(), QStringLiteral("Content effects stack marker"));
    EXPECT_EQ(part<QFrame>(paint, "maskEffectsLine")->toolTip(), QStringLiteral("Mask effects stack marker"));
    EXPECT_EQ(part<QToolButton>(paint, "blendingMode")->toolTip(), QStringLiteral("Blending mode"));
    EXPECT_EQ(part<QToolButton>(paint, "opacity")->toolTip(), QStringLiteral("Opacity"));
    EXPECT_EQ(part<QToolButton>(paint, "contentIcon")->iconSize(), QSize(24, 24));
    EXPECT_EQ(at->property("tooltipPreviewSize").toSize(), QSize(128, 128));
    EXPECT_EQ(part<Qvx::EditLabel>(paint, "name")->text(), QStringLiteral("Paint"));
    EXPECT_FALSE(part<QToolButton>(paint, "blendingMode")->isHidden());
    EXPECT_FALSE(part<QToolButton>(paint, "maskIcon")->isHidden());
    EXPECT_TRUE(part(paint, "fillIcon")->isHidden());
    EXPECT_FALSE(part(fillLayer, "fillIcon")->isHidden());
    EXPECT_TRUE(part(fillLayer, "maskIcon")->isHidden()) << "no mask";
    EXPECT_TRUE(part(fillLayer, "maskEffectsLine")->isHidden());
    EXPECT_TRUE(part(paint, "layerPropertiesButton")->isHidden());
    EXPECT_TRUE(at->findChild<Qvx::ActionsStackView*>()->data() == paint.getObject("actions"));
    EXPECT_TRUE(row(folder)->findChild<Qvx::ActionsStackView*>()->data().isNull()) << "a folder lists no effects";

    // A mask made elsewhere shows at the next batch; so does a blending entry of another channel.
    Qvx::DataModifier(undo()).setObject(fillLayer, QStringLiteral("maskActions"),
        doc.context.createObject("DataStackActions"));
    EXPECT_FALSE(part(fillLayer, "maskIcon")->isHidden());
    EXPECT_FALSE(part(fillLayer, "maskEffectsLine")->isHidden());
    auto* channels = view->findChild<QComboBox*>(QStringLiteral("channelSelector"));
    ASSERT_NE(channels, nullptr);
    ASSERT_EQ(channels->count(), 2);
    channels->setCurrentIndex(1);
    EXPECT_TRUE(part<QToolButton>(paint, "blendingMode")->isHidden()) << "no entry for the height";
    EXPECT_TRUE(part<QToolButton>(paint, "opacity")->isHidden());
    setBlendings(paint, { 0x1, 0x2 });
    row(paint)->reloadData();
    EXPECT_FALSE(part<QToolButton>(paint, "blendingMode")->isHidden());
}

struct DefaultName
{
    const char* kind;
    std::function<Object(Qvx::DataContext&)> make;
    const char* shown;
};

TEST_F(LayerRow, AnEmptyNameShowsTheDefaultNameOfTheKind)
{
    const DefaultName cases[] = {
        { "paint", [](Qvx::DataContext& c) { return Qvx::createPaintLayer(c); }, "Layer" },
        { "fill", [](Qvx::DataContext& c) { return Qvx::createFillLayer(c, 1, {}); }, "Fill Layer" },
        { "folder", [](Qvx::DataContext& c) { return Qvx::createFolder(c); }, "Folder" },
        { "instance", [](Qvx::DataContext& c) { return Qvx::createInstanceLayer(&c); }, "Instance" },
        { "other", [](Qvx::DataContext& c) { return c.createObject("DataMaterialStack"); }, "Unnamed" },
    };
    for (const DefaultName& c : cases) {
        LayerView alone;
        Object layer = c.make(doc.context);
        ASSERT_TRUE(layer.isValid()) << c.kind;
        layer.setPrimitive("label", Primitive(std::string()));
        alone.setData(layer);
        EXPECT_EQ(alone.findChild<Qvx::EditLabel*>(QStringLiteral("name"))->text(), QString::fromLatin1(c.shown))
            << c.kind;
    }
    EXPECT_FALSE(logLines().join('\n').contains(QStringLiteral("Layer view"))) << logLines().join('\n').toStdString();
}

// Double click, type, Return: one label request per rename, the same name again included (the undo framework
// merges consecutive assignments of one member into one step); an empty name is kept as such.
TEST_F(LayerRow, ARenameIsOneStepOfTheLabelAndUndoBringsTheNameBack)
{
    auto* name = part<Qvx::EditLabel>(fillLayer, "name");
    const auto rename = [&](const QString& text) {
        QTest::mouseDClick(name->label(), Qt::LeftButton, Qt::NoModifier, name->label()->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return name->lineEdit()->isVisible(); }, 2000));
        name->lineEdit()->selectAll();
        QTest::keyClicks(name->lineEdit(), text);
        QTest::keyClick(name->lineEdit(), Qt::Key_Return);
    };
    QStringList requests;
    QObject::connect(row(fillLayer), &Qvx::AbstractDataView::set_object_primitive_requested,
        [&](const Object& target, const QString& field, const Primitive& value) {
            EXPECT_TRUE(target == fillLayer);
            requests << field + QLatin1Char('=') + QString::fromStdString(value.stringValue());
        });
    const uint64_t before = documentHash(doc.document);
    rename(QStringLiteral("Rusty"));
    EXPECT_EQ(fillLayer.getByteArray("label"), "Rusty");
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("label"));
    rename(QStringLiteral("Rusty"));
    name->setText(QString());
    emit name->textEditionFinished();
    EXPECT_EQ(requests, QStringList({ "label=Rusty", "label=Rusty", "label=" })) << "no comparison, no macro";
    EXPECT_EQ(fillLayer.getByteArray("label"), "");
    EXPECT_EQ(name->text(), QStringLiteral("Fill Layer"));
    EXPECT_EQ(undo()->count(), 1);
    undoByAction();
    EXPECT_EQ(documentHash(doc.document), before);
    EXPECT_EQ(name->text(), QStringLiteral("Fill"));
}

TEST_F(LayerRow, ShowingANestedLayerShowsItsFoldersInOneStepAndHidingOnlyTheLayer)
{
    Object outer = named(Qvx::createFolder(doc.context), "Outer");
    {
        Qvx::DataModifier modifier(undo());
        modifier.startMacro(QStringLiteral("nest"));
        modifier.removeObject(doc.layers, QStringLiteral("items"), 2);
        modifier.addObject(outer.getObject("subStack"), QStringLiteral("items"), 0, folder);
        modifier.addObject(doc.layers, QStringLiteral("items"), 2, outer);
        modifier.setPrimitive(outer, QStringLiteral("enabled"), Primitive(false));
        modifier.setPrimitive(folder, QStringLiteral("enabled"), Primitive(false));
        modifier.setPrimitive(inner, QStringLiteral("enabled"), Primitive(false));
        modifier.endMacro();
    }
    const int steps = undo()->count();
    LayerView alone;
    alone.setData(inner);
    const uint64_t hidden = documentHash(doc.document);
    alone.onEnableStateChanged(true);
    EXPECT_TRUE(inner.getPrimitive("enabled").boolValue());
    EXPECT_TRUE(folder.getPrimitive("enabled").boolValue());
    EXPECT_TRUE(outer.getPrimitive("enabled").boolValue());
    ASSERT_EQ(undo()->count(), steps + 1);
    EXPECT_EQ(undo()->text(steps), QStringLiteral("Show/Hide layer"));
    alone.onEnableStateChanged(false);
    EXPECT_FALSE(inner.getPrimitive("enabled").boolValue());
    EXPECT_TRUE(folder.getPrimitive("enabled").boolValue()) << "hiding changes only the layer";
    undoByAction();
    undoByAction();
    EXPECT_EQ(documentHash(doc.document), hidden);
}

// A first effect turns the marker orange through the stack's own watcher: the row itself is not refreshed
// (a sentinel put into its name stays).
TEST_F(LayerRow, TheMarkerFollowsTheStackWithoutARowRefresh)
{
    AppStyleSheet style;
    EXPECT_TRUE(marked(paint, "contentEffectsLine"));
    EXPECT_FALSE(marked(paint, "maskEffectsLine"));
    EXPECT_FALSE(marked(fillLayer, "contentEffectsLine")) << "the fill is the stack's base";
    auto* line = part<QFrame>(paint, "contentEffectsLine");
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->height() >= 5; }, 2000));
    const auto colourOf = [](QWidget* widget) {
        return widget->grab().toImage().pixelColor(widget->width() / 2, widget->height() / 2).name();
    };
    EXPECT_EQ(colourOf(line), QStringLiteral("#ef7e22"));
    EXPECT_EQ(colourOf(part(fillLayer, "contentEffectsLine")), QStringLiteral("#4d4d4d"));

    part<Qvx::EditLabel>(fillLayer, "name")->setText(QStringLiteral("sentinel"));
    Object levels = Qvx::createLevelsFilter(doc.context, 1);
    Qvx::DataModifier(undo()).addObject(fillLayer.getObject("actions"), QStringLiteral("items"), -1, levels);
    EXPECT_TRUE(marked(fillLayer, "contentEffectsLine"));
    EXPECT_EQ(colourOf(part(fillLayer, "contentEffectsLine")), QStringLiteral("#ef7e22"));
    EXPECT_EQ(part<Qvx::EditLabel>(fillLayer, "name")->text(), QStringLiteral("sentinel"));
    undoByAction();
    EXPECT_FALSE(marked(fillLayer, "contentEffectsLine"));

    Qvx::DataModifier(undo()).addObject(paint.getObject("maskActions"), QStringLiteral("items"), -1,
        Qvx::createLevelsFilter(doc.context, 0));
    EXPECT_TRUE(marked(paint, "maskEffectsLine"));
}

struct PropertiesCase
{
    const char* name;
    bool instance;
    bool instantiated;
    bool brokenMark;
    bool modelPresent;
    const char* type;
    const char* tip;
    bool broken;
};

const PropertiesCase kPropertiesCases[] = {
    { "plain", false, false, false, true, "", "", false },
    { "source", false, true, false, true, "instantiated_layer", "Display Instance Source properties", false },
    { "instance", true, false, false, true, "instance", "Display Instance Layer properties", false },
    { "markedButValid", true, false, true, true, "instance", "Display Instance Layer properties", false },
    { "markedAndGone", true, false, true, false, "instance", "Display Instance Layer properties", true },
};

class PropertiesButton : public LayerRow, public ::testing::WithParamInterface<PropertiesCase>
{
};

TEST_P(PropertiesButton, ShowsTheKindAndIsBrokenOnlyWhenTheGraphSaysSo)
{
    const PropertiesCase& c = GetParam();
    Object layer = fillLayer;
    if (c.instance) {
        Object model = named(Qvx::createPaintLayer(doc.context), "Model");
        Qvx::DataModifier(undo()).addObject(doc.layers, QStringLiteral("items"), 0, model);
        layer = Qvx::createInstanceLayer(model);
        Qvx::DataModifier(undo()).addObject(doc.layers, QStringLiteral("items"), -1, layer);
        if (!c.modelPresent)
            Qvx::DataModifier(undo()).removeObject(doc.layers, QStringLiteral("items"), 0);
    }
    if (c.instantiated)
        layer.setProperty(QStringLiteral("instantiated"), true, false);
    if (c.brokenMark)
        layer.setProperty(QStringLiteral("broken"), true, false);
    ASSERT_NE(row(layer), nullptr);
    row(layer)->reloadData();
    auto* button = part<QToolButton>(layer, "layerPropertiesButton");
    EXPECT_EQ(button->isHidden(), std::string(c.type).empty());
    EXPECT_EQ(button->property("type").toString(), QString::fromLatin1(c.type));
    EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.tip));
    EXPECT_EQ(button->property("broken").toBool(), c.broken);
    EXPECT_EQ(part(layer, "layerWidget")->property("broken").toBool(), c.brokenMark);

    // Pressing it makes the layer the edition target.
    if (!button->isHidden()) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(state->editionTarget() == layer);
    }
}

INSTANTIATE_TEST_SUITE_P(Row, PropertiesButton, ::testing::ValuesIn(kPropertiesCases),
    [](const ::testing::TestParamInfo<PropertiesCase>& info) { return std::string(info.param.name); });

// A thumbnail click with modifiers: the button's own click, or the list's selection gesture when the filter
// lets the press through to the panel.
struct ThumbnailClick
{
    const char* name;
    const char* icon;
    Qt::KeyboardModifiers modifiers;
    bool buttonClicked;
    const char* selection; // after "Fill" was selected by a plain click
    bool maskEnabled;
    int maskEvents;
    const char* undoText; // of the single new step, or none
};

const ThumbnailClick kThumbnailClicks[] = {
    { "ContentPlain", "contentIcon", Qt::NoModifier, true, "Paint", true, 0, nullptr },
    { "ContentShift", "contentIcon", Qt::ShiftModifier, false, "Fill, Paint", true, 0, nullptr },
    { "ContentCtrl", "contentIcon", Qt::ControlModifier, false, "Fill, Paint", true, 0, nullptr },
    { "ContentAlt", "contentIcon", Qt::AltModifier, false, "Paint", true, 0, nullptr },
    { "MaskPlain", "maskIcon", Qt::NoModifier, true, "Paint/mask", true, 0, nullptr },
    { "MaskShift", "maskIcon", Qt::ShiftModifier, true, "Fill", false, 0, "Disable mask" },
    { "MaskShiftAlt", "maskIcon", Qt::ShiftModifier | Qt::AltModifier, true, "Fill", false, 0, "Disable mask" },
    { "MaskAlt", "maskIcon", Qt::AltModifier, true, "Paint/mask", true, 1, nullptr },
    // The list adds the layer, then the press on its mask zone moves the now selected row there.
    { "MaskCtrl", "maskIcon", Qt::ControlModifier, false, "Fill, Paint/mask", true, 0, nullptr },
};

class ThumbnailClicks : public LayerRow, public ::testing::WithParamInterface<ThumbnailClick>
{
};

TEST_P(ThumbnailClicks, GoToTheButtonOrToTheList)
{
    const ThumbnailClick& c = GetParam();
    clickOn(part(fillLayer, "contentIcon"));
    ASSERT_EQ(selection(), "Fill");
    auto* icon = part<QToolButton>(paint, c.icon);
    int clicked = 0;
    QObject::connect(icon, &QToolButton::clicked, [&] { ++clicked; });
    const int steps = undo()->count();
    const uint64_t before = documentHash(doc.document);

    clickOn(icon, c.modifiers);
    EXPECT_EQ(clicked > 0, c.buttonClicked);
    EXPECT_EQ(selection(), c.selection);
    EXPECT_EQ(paint.getPrimitive("maskEnabled").boolValue(), c.maskEnabled);
    EXPECT_EQ(maskEvents, c.maskEvents);
    if (c.undoText) {
        ASSERT_EQ(undo()->count(), steps + 1);
        EXPECT_EQ(undo()->text(steps), QString::fromLatin1(c.undoText));
        undoByAction();
        EXPECT_EQ(documentHash(doc.document), before);
    } else {
        EXPECT_EQ(undo()->count(), steps);
    }
}

INSTANTIATE_TEST_SUITE_P(Row, ThumbnailClicks, ::testing::ValuesIn(kThumbnailClicks),
    [](const ::testing::TestParamInfo<ThumbnailClick>& info) { return std::string(info.param.name); });

// The zone a row shows selected, and the stack its effect list shows, after each event.
struct ZoneStep
{
    const char* event;
    std::function<void(LayerRow&)> run;
    int zone;
    const char* listed; // "content", "mask" or "none"
};

class ZoneTransitions : public LayerRow
{
public:
    std::string listed() const
    {
        const Object shown = row(paint)->findChild<Qvx::ActionsStackView*>()->data();
        if (shown.isNull())
            return "none";
        if (shown == paint.getObject("actions"))
            return "content";
        return paint.findMember("maskActions") && shown == paint.getObject("maskActions") ? "mask" : "other";
    }
    void pressOnRow(QWidget* zone)
    {
        QMouseEvent press(QEvent::MouseButtonRelease, zone->mapTo(row(paint), zone->rect().center()),
            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        row(paint)->onLayerClicked(&press);
    }
};

TEST_F(ZoneTransitions, FollowClicksPressesTheSelectionAndTheMask)
{
    Object maskEffect = Qvx::createLevelsFilter(doc.context, 0);
    paint.getObject("maskActions").appendObject("items", maskEffect);
    const ZoneStep steps[] = {
        { "press on the mask of an unselected layer", [](LayerRow& f) {
             static_cast<ZoneTransitions&>(f).pressOnRow(f.part(f.paint, "maskZone"));
         }, 0, "content" },
        { "plain click on the mask thumbnail", [](LayerRow& f) { f.clickOn(f.part(f.paint, "maskIcon")); }, 1,
            "mask" },
        { "plain click on the content thumbnail", [](LayerRow& f) { f.clickOn(f.part(f.paint, "contentIcon")); },
            0, "content" },
        { "press on the selected layer's mask zone", [](LayerRow& f) {
             static_cast<ZoneTransitions&>(f).pressOnRow(f.part(f.paint, "maskZone"));
         }, 1, "mask" },
        { "press on its content zone", [](LayerRow& f) {
             static_cast<ZoneTransitions&>(f).pressOnRow(f.part(f.paint, "contentZone"));
         }, 0, "content" },
        { "a mask effect selected elsewhere", [maskEffect](LayerRow& f) {
             f.view->selectItem(SelectionItem(maskEffect), 2);
         }, 1, "mask" },
        { "the content effect selected elsewhere", [](LayerRow& f) {
             f.view->selectItem(SelectionItem(f.effect), 2);
         }, 0, "content" },
        { "the selection on the mask zone", [](LayerRow& f) {
             f.view->selectItem(SelectionItem(f.paint, 1), 2);
         }, 1, "mask" },
        { "the mask removed", [](LayerRow& f) {
             Qvx::DataModifier(f.undo()).setObject(f.paint, QStringLiteral("maskActions"), Object());
         }, 0, "content" },
    };
    for (const ZoneStep& step : steps) {
        step.run(*this);
        EXPECT_EQ(row(paint)->selectedZone(), step.zone) << step.event;
        EXPECT_EQ(listed(), step.listed) << step.event;
    }
    EXPECT_EQ(selection(), "Paint") << "the panel reselected the content of the layer that lost its mask";
}

TEST_F(ZoneTransitions, AReplacedMaskKeepsTheMaskZone)
{
    view->selectItem(SelectionItem(paint, 1), 2);
    ASSERT_EQ(row(paint)->selectedZone(), 1);
    Object replacing = doc.context.createObject("DataStackActions");
    Qvx::DataModifier(undo()).setObject(paint, QStringLiteral("maskActions"), replacing);
    EXPECT_EQ(row(paint)->selectedZone(), 1);
    EXPECT_EQ(selection(), "Paint/mask");
    EXPECT_EQ(listed(), "mask");
}

// Right clicks ask for the kind of the part under the pointer; an entry of the menu is one undo step.
TEST_F(LayerRow, RightClicksAskForTheKindOfThePartUnderThePointer)
{
    Object instance = Qvx::createInstanceLayer(paint);
    Qvx::DataModifier(undo()).addObject(doc.layers, QStringLiteral("items"), -1, instance);
    // Looked up at each click: a right click may change the zone and rebuild the row's parts.
    const struct
    {
        const char* part;
        std::function<QWidget*()> widget;
        int role;
    } cases[] = {
        { "content", [&] { return part(paint, "contentIcon"); }, Qvx::LayerActions::LayerContent },
        { "mask", [&] { return part(paint, "maskIcon"); }, Qvx::LayerActions::LayerMask },
        { "folder", [&] { return part(folder, "contentIcon"); }, Qvx::LayerActions::Folder },
        { "instance", [&] { return part(instance, "contentIcon"); }, Qvx::LayerActions::Instance },
        { "name", [&] { return part(paint, "name"); }, Qvx::LayerActions::Generic },
        { "blending", [&] { return part(paint, "opacity"); }, Qvx::LayerActions::Generic },
    };
    for (const auto& c : cases) {
        runner->shown.clear();
        rightClick(c.widget());
        ASSERT_EQ(runner->shown.size(), 1) << c.part;
        EXPECT_EQ(runner->shown.front(), roleTexts(c.role)) << c.part;
    }

    // With two layers selected the panel shows the several-items kind whatever the row asks.
    view->select(QVector<SelectionItem> { SelectionItem(paint, 0), SelectionItem(fillLayer, 0) }, 0);
    runner->shown.clear();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), QPoint(4, 4));
    QApplication::sendEvent(part(paint, "maskIcon"), &event);
    ASSERT_EQ(runner->shown.size(), 1);
    EXPECT_EQ(runner->shown.front(), roleTexts(Qvx::LayerActions::MultipleSelection));

    // "Invert mask" from the mask's menu goes through the layer-stack controller: one step undo reverses.
    const uint64_t before = documentHash(doc.document);
    const int steps = undo()->count();
    view->selectItem(SelectionItem(paint, 1), 2);
    runner->choose = QStringLiteral("Invert mask");
    ASSERT_TRUE(roleTexts(Qvx::LayerActions::LayerMask).contains(runner->choose));
    rightClick(part(paint, "maskIcon"));
    ASSERT_EQ(undo()->count(), steps + 1);
    EXPECT_EQ(undo()->text(steps), QStringLiteral("Invert mask"));
    EXPECT_NE(documentHash(doc.document), before);
    undoByAction();
    EXPECT_EQ(documentHash(doc.document), before);
}

// The rows' zones saved from three real rows, the second on its mask, restored into a fresh panel.
TEST_F(LayerRow, TheSavedZonesComeBackInAFreshPanelAndBadEntriesAreSkipped)
{
    Qvx::StackStateData::registerStackStateClasses();
    Qvx::DataContext stateContext;
    Object saved = stateContext.createObject("DataStackState");
    clickOn(part(paint, "maskIcon"));
    ASSERT_EQ(row(paint)->selectedZone(), 1);
    view->saveState(saved);
    view->saveState(saved);
    ASSERT_EQ(saved.arraySize("layersState"), 4u) << "one entry per row, the array emptied first";
    std::map<uint64_t, bool> entries;
    for (int i = 0; i < 4; ++i) {
        const Qvx::Struct entry = saved.getStructAt("layersState", i);
        entries[entry.getPrimitive("layerUid").uint64Value()] = entry.getPrimitive("maskSelected").boolValue();
    }
    EXPECT_EQ(entries, (std::map<uint64_t, bool> {
                           { paint.uid(), true }, { fillLayer.uid(), false }, { folder.uid(), false },
                           { inner.uid(), false } }));

    // A gone layer is passed over with a message; the other entries still apply.
    Qvx::Struct gone = stateContext.createStruct("DataLayerState");
    gone.setPrimitive("layerUid", Primitive(uint64_t(0xfeedbeef)));
    gone.setPrimitive("maskSelected", Primitive(true));
    saved.insertStruct("layersState", 1, gone);
    // A uid of another kind is logged as the data error it is, then passed over in the same way.
    Qvx::DataTypeRegistry::registerClass<HandLayerState>();
    Qvx::DataTypeRegistry::registerClass<HandStackState>();
    Object handBuilt = stateContext.createObject("HandStackState");
    Qvx::Struct wrongKind = stateContext.createStruct("HandLayerState");
    wrongKind.setPrimitive("layerUid", Primitive(int32_t(7)));
    handBuilt.appendStruct("layersState", wrongKind);
    Qvx::Struct rightKind = stateContext.createStruct("HandLayerState");
    rightKind.setPrimitive("layerUid", Primitive(int32_t(1)));
    handBuilt.appendStruct("layersState", rightKind);

    delete view;
    view = new LayersStackView(&window);
    Qvx::connectSlotsByName(view, stackController.get());
    view->setData(doc.layers);
    view->show();
    ASSERT_EQ(row(paint)->selectedZone(), 0);
    logLines();
    view->restoreState(handBuilt);
    view->restoreState(saved);
    EXPECT_EQ(row(paint)->selectedZone(), 1);
    EXPECT_EQ(row(fillLayer)->selectedZone(), 0);
    EXPECT_TRUE(row(paint)->findChild<Qvx::ActionsStackView*>()->data() == paint.getObject("maskActions"));
    EXPECT_TRUE(view->selectedItems().isEmpty()) << "restoring selects nothing";
    const QStringList lines = logLines();
    EXPECT_EQ(lines.filter(QStringLiteral("[Layers stack view]\" Layers Stack state cannot be restored completely"))
                  .size(),
        3)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("DataPrimitive: type mismatch")).size(), 2) << lines.join('\n').toStdString();
    for (const QString& line : lines.filter(QStringLiteral("type mismatch")))
        EXPECT_TRUE(line.contains(QStringLiteral("[DBG ERROR][Layers stack view]"))) << line.toStdString();
}

} // namespace
} // namespace ViewsTest
