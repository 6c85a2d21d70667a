// The generic parameter panel on the tweaks of a procedural of the application's document, driven by a test
// delegate: the editor table, groups along the descriptors' paths, collapse memory across rebuilds, the value
// conversions of a descriptor, row visibility and groups that follow it, in-place descriptor updates (same
// editor, a replaced editor, a row moved to another group), the empty states and the random-seed switch.

#include "views/src/TweaksView.h"

#include "AppDocument.h"
#include "datautils/src/ITweaksDelegate.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"
#include "views/src/TweakEditors.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace ViewsTest {
namespace {

using Qvx::TweakDesc;
using Qvx::TweakDescPtr;
using Qvx::TweaksView;

// Answers the panel from a plain map, so a test decides what each tweak's description is. Writing
// to the map alone is silent; update also tells the panel.
class TestDelegate : public Qvx::ITweaksDelegate
{
public:
    TweakDescPtr findTweakValue(const Object& tweak) const override
    {
        // An identifier that is not in the map gives a null pointer, the same answer as a tweak
        // stored with a null description: no row.
        return descs.value(QString::fromStdString(tweak.getByteArray("identifier")));
    }
    // Changes the description and announces it, as a delegate re-evaluating a rule does.
    void update(const QString& id, TweakDescPtr desc)
    {
        // The map is changed before the signal, so a panel that asks again while handling it gets
        // the new description.
        descs[id] = desc;
        emit tweakUpdated(id, desc);
    }

    QMap<QString, TweakDescPtr> descs;
};

// Builds a description without a reader or writer. Label, visibility, range and tips all travel in
// the options; a test that needs conversions sets them on the result.
TweakDescPtr desc(TweakDesc::Widget widget, const QString& group = QString(), QVariantMap options = {})
{
    auto made = std::make_shared<TweakDesc>();
    made->widget = widget;
    made->group = group;
    made->widgetProperties = std::move(options);
    return made;
}

// Places a procedural inside the document's fill, so edits to its tweaks are edits of the project
// and land on its undo stack. The delegate is a member and therefore outlives the panels, which
// are locals of the tests.
class TweaksViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        procedural = doc.context.createObject("DataProcedural");
        Object source = doc.context.createObject("DataSourceProcedural");
        source.setObject("procedural", procedural);
        fill.appendObject("sources", source);
    }

    // Adds a tweak to the procedural together with its description. It can be called before a
    // panel is opened or while one is showing.
    Object tweak(const char* className, const char* identifier, TweakDescPtr description)
    {
        Object made = doc.context.createObject(className);
        made.setPrimitive("identifier", Primitive(std::string(identifier)));
        // The description has to be in the map before the append below: with a panel open, the
        // append rebuilds the rows, and a tweak the delegate does not know yet would get none.
        delegate.descs[QLatin1String(identifier)] = std::move(description);
        procedural.appendObject("tweaks", made);
        return made;
    }
    // A shown panel over the procedural's tweaks, paired with the project's controller.
    void open(TweaksView& view)
    {
        // The delegate goes in before the data and the path, so the descriptions are at hand when
        // the rows are built.
        view.setDelegate(&delegate);
        view.setData(procedural);
        view.setDataPath(QStringLiteral("tweaks"));
        pair(&view);
        view.show();
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Searches nested and hidden groups too and returns the first with this title, or null. A
    // rebuild makes new groups, so tests call this again afterwards instead of keeping the
    // pointer.
    static Qvx::GroupWidget* group(const TweaksView& view, const QString& title)
    {
        for (Qvx::GroupWidget* found : view.findChildren<Qvx::GroupWidget*>()) {
            if (found->title() == title)
                return found;
        }
        return nullptr;
    }
    // Finds any label below the view, hidden ones and a slider's inner title included. It stops at
    // the first match, so it cannot tell whether a second one was left behind; tests that care
    // count the labels themselves.
    static QLabel* label(const QWidget& view, const QString& text)
    {
        for (QLabel* found : view.findChildren<QLabel*>()) {
            if (found->text() == text)
                return found;
        }
        return nullptr;
    }
    // The grid cell (row, column) a widget stands in within its group's grid.
    static QPair<int, int> cell(QWidget* widget)
    {
        QWidget* rowWidget = widget->parentWidget(); // the TweakView
        // The parent of the row widget is the group's content, and the grid is the first item of
        // that widget's layout. The widget passed in must be a direct child of its row.
        auto* grid = qobject_cast<QGridLayout*>(rowWidget->parentWidget()->layout()->itemAt(0)->layout());
        // Starting at -1 keeps a widget that is not in the grid from passing for cell (0, 0).
        int row = -1, column = -1, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(rowWidget), &row, &column, &rowSpan, &columnSpan);
        return { row, column };
    }

    Object procedural;
    TestDelegate delegate;
};

TEST_F(TweaksViews, TheEditorFollowsTheValueTypeAndTheWidgetKind)
{
    using Qvx::PaintData::DataType;
    // One pair of value type and widget kind, with the class of editor and the property that
    // carries its value. A null property means Qt's user property of the editor class.
    struct Case
    {
        DataType type;
        TweakDesc::Widget kind;
        const char* editorClass; // null: no editor
        const char* property; // null: the user property
    };
    // The kind does not matter for a bool, which gets a QCheckBox even for Slider or TextEdit.
    // Other types refuse a kind they have no editor for, such as File for a float. Only the two
    // Combobox editors name a property of their own.
    const Case cases[] = {
        { Qvx::PaintData::DataType_Float, TweakDesc::NoWidget, "QDoubleSpinBox", nullptr },
        { Qvx::PaintData::DataType_Float, TweakDesc::Slider, "Qvx::Slider", nullptr },
        { Qvx::PaintData::DataType_Float, TweakDesc::Angle, "Qvx::AngleWidget", nullptr },
        { Qvx::PaintData::DataType_Float, TweakDesc::Color, "Qvx::GrayScaleSlider", nullptr },
        { Qvx::PaintData::DataType_Float, TweakDesc::File, nullptr, nullptr },
        { Qvx::PaintData::DataType_Float2, TweakDesc::NoWidget, "Qvx::SpinBoxFloat2", nullptr },
        { Qvx::PaintData::DataType_Float2, TweakDesc::Slider, "Qvx::SliderFloat2", nullptr },
        { Qvx::PaintData::DataType_Float2, TweakDesc::Color, nullptr, nullptr },
        { Qvx::PaintData::DataType_Float3, TweakDesc::NoWidget, "Qvx::SpinBoxFloat3", nullptr },
        { Qvx::PaintData::DataType_Float3, TweakDesc::Slider, "Qvx::SliderFloat3", nullptr },
        { Qvx::PaintData::DataType_Float3, TweakDesc::Color, "Qvx::ColorButton", nullptr },
        { Qvx::PaintData::DataType_Float4, TweakDesc::NoWidget, "Qvx::SpinBoxFloat4", nullptr },
        { Qvx::PaintData::DataType_Float4, TweakDesc::Slider, "Qvx::SliderFloat4", nullptr },
        { Qvx::PaintData::DataType_Float4, TweakDesc::Color, "Qvx::Color4Button", nullptr },
        { Qvx::PaintData::DataType_Int, TweakDesc::NoWidget, "QSpinBox", nullptr },
        { Qvx::PaintData::DataType_Int, TweakDesc::Slider, "Qvx::Slider", nullptr },
        { Qvx::PaintData::DataType_Int, TweakDesc::Togglebutton, "Qvx::BoolWidget", nullptr },
        { Qvx::PaintData::DataType_Int, TweakDesc::Combobox, "Qvx::EnumComboBox", "value" },
        { Qvx::PaintData::DataType_Int, TweakDesc::RandomSeed, "Qvx::RandomSeedWidget", nullptr },
        { Qvx::PaintData::DataType_Int, TweakDesc::Color, nullptr, nullptr },
        { Qvx::PaintData::DataType_Int2, TweakDesc::NoWidget, "Qvx::SpinBoxInt2", nullptr },
        { Qvx::PaintData::DataType_Int2, TweakDesc::Slider, "Qvx::SliderInt2", nullptr },
        { Qvx::PaintData::DataType_Int2, TweakDesc::Combobox, "Qvx::SizeWidget", "pow2Size" },
        { Qvx::PaintData::DataType_Int3, TweakDesc::NoWidget, "Qvx::SpinBoxInt3", nullptr },
        { Qvx::PaintData::DataType_Int3, TweakDesc::Slider, "Qvx::SliderInt3", nullptr },
        { Qvx::PaintData::DataType_Int4, TweakDesc::NoWidget, "Qvx::SpinBoxInt4", nullptr },
        { Qvx::PaintData::DataType_Int4, TweakDesc::Slider, "Qvx::SliderInt4", nullptr },
        { Qvx::PaintData::DataType_Bool, TweakDesc::NoWidget, "QCheckBox", nullptr },
        { Qvx::PaintData::DataType_Bool, TweakDesc::Slider, "QCheckBox", nullptr },
        { Qvx::PaintData::DataType_Bool, TweakDesc::TextEdit, "QCheckBox", nullptr },
        { Qvx::PaintData::DataType_ByteArray, TweakDesc::File, "Qvx::FileWidget", nullptr },
        { Qvx::PaintData::DataType_ByteArray, TweakDesc::FileList, "Qvx::FileListWidget", nullptr },
        { Qvx::PaintData::DataType_ByteArray, TweakDesc::LineEdit, "QLineEdit", nullptr },
        { Qvx::PaintData::DataType_ByteArray, TweakDesc::Resource, "Qvx::ResourceWidget", nullptr },
        { Qvx::PaintData::DataType_ByteArray, TweakDesc::TextEdit, "Qvx::TextEdit", nullptr },
        { Qvx::PaintData::DataType_ByteArray, TweakDesc::NoWidget, nullptr, nullptr },
        { Qvx::PaintData::DataType_Enum, TweakDesc::Combobox, nullptr, nullptr },
        { Qvx::PaintData::DataType_UInt, TweakDesc::NoWidget, nullptr, nullptr },
        { Qvx::PaintData::DataType_Matrix4, TweakDesc::NoWidget, nullptr, nullptr },
        { Qvx::PaintData::DataType_WeakRef, TweakDesc::Slider, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("%1 %2").arg(int(c.type)).arg(Qvx::widgetKindName(c.kind));
        const Qvx::CreatedEditor made = Qvx::createEditor(c.type, c.kind, QStringLiteral("Title"), { "x", "y" });
        // The editor is created without a parent, so the caller owns it, and this pointer frees it
        // at the end of the case.
        std::unique_ptr<QWidget> editor(made.editor);
        // The full-row flag follows the kind alone. It is set for a bool with Slider, though the
        // editor is a check box, and for a weak reference with Slider, though there is no editor.
        EXPECT_EQ(made.fullRow, c.kind == TweakDesc::Slider) << name.toStdString();
        // EXPECT_STREQ takes two null pointers as equal and a null and a string as different, so
        // the null entries of the table are checked as well.
        EXPECT_STREQ(made.property, c.property) << name.toStdString();
        if (!c.editorClass) {
            EXPECT_EQ(editor, nullptr) << name.toStdString();
            // The whole list must be this one line although earlier cases failed too, so logLines
            // has to give only what was logged since it was last called.
            EXPECT_EQ(logLines(), QStringList { "Tweaks view Editor creation has failed" }) << name.toStdString();
            continue;
        }
        ASSERT_NE(editor, nullptr) << name.toStdString();
        EXPECT_STREQ(editor->metaObject()->className(), c.editorClass) << name.toStdString();
        EXPECT_EQ(editor->parent(), nullptr);
        EXPECT_TRUE(logLines().filter(QStringLiteral("Tweaks view")).isEmpty()) << name.toStdString();
        // The cast also picks out the integer slider, so the title is checked for both scalar
        // types.
        if (qobject_cast<Qvx::Slider*>(editor.get())) {
            EXPECT_EQ(editor->property("text").toString(), QStringLiteral("Title")) << "sliders carry their title";
        }
    }
}

// Opens a panel on three described tweaks and one without a description, checks the tree of groups
// and the grid cells, then collapses a group and adds a tweak to force a rebuild.
TEST_F(TweaksViews, GroupsFollowThePathsAndKeepTheirCollapseAcrossARebuild)
{
    tweak("DataTweakFloat", "top", desc(TweakDesc::NoWidget, QString(), { { "label", "Top value" } }));
    tweak("DataTweakFloat", "scale", desc(TweakDesc::Slider, QStringLiteral("Noise/Scale"), { { "label", "Size" } }));
    tweak("DataTweakInt", "detail", desc(TweakDesc::NoWidget, QStringLiteral("Noise/Detail")));
    tweak("DataTweakBool", "untitled", nullptr); // no description: no row
    TweaksView view(nullptr, false);
    open(view);

    Qvx::GroupWidget* noise = group(view, QStringLiteral("Noise"));
    Qvx::GroupWidget* scale = group(view, QStringLiteral("Scale"));
    Qvx::GroupWidget* detail = group(view, QStringLiteral("Detail"));
    ASSERT_TRUE(noise && scale && detail);
    // "Noise/Scale" and "Noise/Detail" share their first part, so they give three groups, not
    // four. The tweak with an empty path stands at the root and adds none.
    EXPECT_EQ(view.findChildren<Qvx::GroupWidget*>().size(), 3);
    EXPECT_TRUE(noise->isAncestorOf(scale) && noise->isAncestorOf(detail));
    EXPECT_FALSE(noise->isCollapsed()) << "the panel's default";

    auto* top = view.findChild<QDoubleSpinBox*>(QStringLiteral("top"));
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(noise->isAncestorOf(top));
    // Column 0 holds the label, so an ordinary editor stands in column 1.
    EXPECT_EQ(cell(top), qMakePair(0, 1)) << "the root row comes first";
    ASSERT_NE(label(view, QStringLiteral("Top value")), nullptr);
    // The comparison is case-sensitive: the lowercase text can only be the row's label, not the
    // title of the group "Detail".
    EXPECT_NE(label(view, QStringLiteral("detail")), nullptr) << "no label option: the identifier";
    auto* size = view.findChild<Qvx::Slider*>(QStringLiteral("scale"));
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(scale->isAncestorOf(size));
    // A slider draws its own title, so it starts in column 0, where other rows have their label.
    EXPECT_EQ(cell(size), qMakePair(0, 0)) << "a slider spans the row";
    QLabel* title = label(view, QStringLiteral("Size"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(size->isAncestorOf(title)) << "its title is its label: no label cell";
    EXPECT_EQ(view.findChild<QCheckBox*>(QStringLiteral("untitled")), nullptr);

    noise->setCollapsed(true);
    EXPECT_EQ(undo()->count(), 0) << "collapsing is not an edit";
    // No call to the panel follows: appending to the array is enough to make it rebuild.
    tweak("DataTweakFloat", "more", desc(TweakDesc::NoWidget, QStringLiteral("Noise")));
    // The groups are looked up again because the rebuild replaces them. The old pointer is only
    // compared from here on, not used.
    Qvx::GroupWidget* rebuilt = group(view, QStringLiteral("Noise"));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(view.findChild<QDoubleSpinBox*>(QStringLiteral("more")), nullptr) << "adding a tweak rebuilds";
    EXPECT_NE(rebuilt, noise);
    // Groups start expanded in this panel, so a collapsed one can only come from the state
    // remembered for the old "Noise".
    EXPECT_TRUE(rebuilt->isCollapsed());
    // Collapse is remembered per group: closing "Noise" does not mark its child "Detail" as
    // closed.
    EXPECT_FALSE(group(view, QStringLiteral("Detail"))->isCollapsed()) << "placed by another tweak";
}

TEST_F(TweaksViews, ConversionsShowAndStoreThroughTheDescriptor)
{
    // The options are applied to the editor itself, so this maximum is in shown units: 1000 on
    // screen is 10 in the tweak.
    TweakDescPtr percent = desc(TweakDesc::NoWidget, QString(), { { "maximum", 1000.0 } });
    // The reader turns the stored value into the shown one, 0.5 into 50. The writer below is its
    // inverse, 25 into 0.25, and the two must stay inverse or an edit would come back changed.
    percent->reader = [](const QVariant& v) { return QVariant(v.toDouble() * 100.0); };
    percent->writer = [](const QVariant& v) { return QVariant(v.toDouble() / 100.0); };
    Object amount = tweak("DataTweakFloat", "amount", percent);
    // Set before the panel opens, so the editor's first value already has to pass through the
    // reader.
    amount.setPrimitive("value", Primitive(0.5f));
    TweaksView view;
    open(view);
    auto* editor = view.findChild<QDoubleSpinBox*>(QStringLiteral("amount"));
    ASSERT_NE(editor, nullptr);
    EXPECT_DOUBLE_EQ(editor->value(), 50.0);

    QLineEdit* text = editor->findChild<QLineEdit*>();
    // Selecting everything first makes the typed digits replace the old number instead of being
    // inserted into it. Return then commits the text.
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("25"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FLOAT_EQ(amount.getPrimitive("value").floatValue(), 0.25f);
    // Two typed digits and a Return make one step, named after the member that was written.
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("value"));
    undo()->undo();
    EXPECT_FLOAT_EQ(amount.getPrimitive("value").floatValue(), 0.5f);
    EXPECT_EQ(view.findChild<QDoubleSpinBox*>(QStringLiteral("amount")), editor) << "a value change keeps the editor";
    // Undo changes the tweak behind the editor's back, and the refresh goes through the reader
    // again: 0.5 is shown as 50.
    EXPECT_DOUBLE_EQ(editor->value(), 50.0);
}

TEST_F(TweaksViews, HiddenRowsHideTheirGroupUntilOneComesBack)
{
    // Both tweaks of "Shape" start hidden, while "c" stands at the root as a row that must stay
    // visible throughout.
    tweak("DataTweakFloat", "a", desc(TweakDesc::NoWidget, QStringLiteral("Shape"), { { "visible", false } }));
    tweak("DataTweakFloat", "b",
        desc(TweakDesc::NoWidget, QStringLiteral("Shape"),
            { { "visible", false }, { "description", "Tip" }, { "statustip", "Status" } }));
    tweak("DataTweakFloat", "c", desc(TweakDesc::NoWidget));
    TweaksView view(nullptr, false);
    open(view);
    Qvx::GroupWidget* shape = group(view, QStringLiteral("Shape"));
    ASSERT_NE(shape, nullptr);
    // isVisibleTo asks whether the widget would show with the view shown, so it also catches a
    // hidden parent between the two. The group still exists, which is why it can be found by
    // title.
    EXPECT_FALSE(shape->isVisibleTo(&view));
    // A hidden row keeps its label widget, so the lookup is not null; only its visibility changes.
    EXPECT_FALSE(label(view, QStringLiteral("a"))->isVisibleTo(&view)) << "the label goes with its row";

    // Options are the editor's properties too: the rule says "visible" both ways.
    delegate.update(QStringLiteral("b"),
        desc(TweakDesc::NoWidget, QStringLiteral("Shape"), { { "visible", true }, { "description", "Tip" } }));
    // One visible row is enough to bring the group back, and "a" must stay hidden inside it.
    EXPECT_TRUE(shape->isVisibleTo(&view));
    auto* b = view.findChild<QDoubleSpinBox*>(QStringLiteral("b"));
    ASSERT_TRUE(b->isVisibleTo(&view));
    // The description becomes the tooltip of the whole row, the editor's parent, not of the editor
    // alone.
    EXPECT_EQ(b->parentWidget()->toolTip(), QStringLiteral("Tip"));
    EXPECT_FALSE(view.findChild<QDoubleSpinBox*>(QStringLiteral("a"))->isVisibleTo(&view));
    EXPECT_TRUE(view.findChild<QDoubleSpinBox*>(QStringLiteral("c"))->isVisibleTo(&view));
}

// Sends one row through a series of updates: new options, an unknown tweak, an unknown group,
// another kind of editor, then another kind and another group at once. The panel is not rebuilt by
// hand in between.
TEST_F(TweaksViews, AnUpdateKeepsTheEditorReplacesItForANewKindAndMovesItToItsNewGroup)
{
    tweak("DataTweakFloat", "gain", desc(TweakDesc::NoWidget, QStringLiteral("Main"), { { "maximum", 10.0 } }));
    // Its only use is to make the group "Extra" exist, because the row is moved there later and an
    // update does not create groups.
    tweak("DataTweakFloat", "other", desc(TweakDesc::NoWidget, QStringLiteral("Extra")));
    TweaksView view(nullptr, false);
    open(view);
    auto* editor = view.findChild<QDoubleSpinBox*>(QStringLiteral("gain"));
    ASSERT_NE(editor, nullptr);
    // A widget only gets the keyboard focus in an active window, and activation arrives
    // asynchronously, hence the two waits.
    QApplication::setActiveWindow(&view);
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    editor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));

    delegate.update(QStringLiteral("gain"), desc(TweakDesc::NoWidget, QStringLiteral("Main"), { { "maximum", 20.0 } }));
    EXPECT_EQ(view.findChild<QDoubleSpinBox*>(QStringLiteral("gain")), editor) << "same kind and class";
    // Keeping the focus is the point of updating in place: someone typing in the field must not
    // lose it when a rule is evaluated again.
    EXPECT_TRUE(editor->hasFocus());
    // The new option reaches the existing editor, whose maximum goes from 10 to 20.
    EXPECT_DOUBLE_EQ(editor->maximum(), 20.0);

    delegate.update(QStringLiteral("ghost"), desc(TweakDesc::NoWidget)); // no entry: ignored
    delegate.update(QStringLiteral("gain"), desc(TweakDesc::NoWidget, QStringLiteral("Nowhere"))); // no such group

    // The editor is used once more after the two ignored updates, so neither may have destroyed
    // it. Its cell is noted here because the next update replaces it.
    const QPair<int, int> where = cell(editor);
    // The value is still a float, but the kind changes, and with it the editor class from
    // QDoubleSpinBox to Qvx::AngleWidget. The old pointer must not be used after this.
    delegate.update(QStringLiteral("gain"), desc(TweakDesc::Angle, QStringLiteral("Main")));
    // Looked up as a plain QWidget, since the object name is the tweak's identifier whatever the
    // editor's class.
    auto* angle = view.findChild<QWidget*>(QStringLiteral("gain"));
    ASSERT_NE(angle, nullptr);
    EXPECT_STREQ(angle->metaObject()->className(), "Qvx::AngleWidget");
    EXPECT_EQ(cell(angle), where) << "the same cell";
    EXPECT_NE(label(view, QStringLiteral("gain")), nullptr) << "the label cell stays";
    EXPECT_TRUE(group(view, QStringLiteral("Main"))->isAncestorOf(angle));

    // Kind and group change in the same update, so the row must both get a new editor and leave
    // "Main".
    delegate.update(QStringLiteral("gain"), desc(TweakDesc::NoWidget, QStringLiteral("Extra")));
    const QList<QWidget*> named = view.findChildren<QWidget*>(QStringLiteral("gain"));
    // No event loop runs between the update and this search, so the old editor must leave the
    // panel's tree at once; one merely waiting for deletion there would still be found.
    ASSERT_EQ(named.size(), 1) << "the old editor is gone";
    EXPECT_TRUE(group(view, QStringLiteral("Extra"))->isAncestorOf(named[0]));
    EXPECT_TRUE(named[0]->isVisibleTo(&view));
    QLabel* moved = label(view, QStringLiteral("gain"));
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(group(view, QStringLiteral("Extra"))->isAncestorOf(moved)) << "one label, with the row";
    const QList<QLabel*> labels = view.findChildren<QLabel*>();
    // label() would be content with the first match, so the count is what shows that no old label
    // stayed behind in "Main".
    EXPECT_EQ(std::count_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "gain"; }), 1);
    // "gain" was the only row of "Main"; a group without rows is hidden like one whose rows are
    // all hidden.
    EXPECT_FALSE(group(view, QStringLiteral("Main"))->isVisibleTo(&view)) << "an emptied group hides";
}

TEST_F(TweaksViews, ARowWithoutEditorIsReplacedByTheNextDescriptor)
{
    // The append succeeds whatever the description says. The missing editor only shows, and is
    // only logged, when the panel builds the row.
    tweak("DataTweakFloat2", "offset", desc(TweakDesc::Color)); // no editor for this pair
    TweaksView view(nullptr, false);
    open(view);
    EXPECT_NE(label(view, QStringLiteral("offset")), nullptr) << "the row is shown with its label";
    // Only editors carry the identifier as object name, so a row without one has nothing to find
    // under it.
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("offset")), nullptr);
    EXPECT_EQ(logLines().filter(QStringLiteral("Editor creation has failed")).size(), 1);

    // The type stays Float2 and the kind goes from Color to NoWidget, a pair that does have an
    // editor. The row must recover although there is no former editor to compare with.
    delegate.update(QStringLiteral("offset"), desc(TweakDesc::NoWidget));
    auto* editor = view.findChild<QWidget*>(QStringLiteral("offset"));
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(editor->metaObject()->className(), "Qvx::SpinBoxFloat2");
    EXPECT_EQ(view.findChildren<Qvx::TweakView*>().size(), 1) << "replaced, not added";
    const QList<QLabel*> labels = view.findChildren<QLabel*>();
    // The label must be reused or replaced, not added a second time beside the new editor.
    EXPECT_EQ(std::count_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "offset"; }), 1);
}

// The panel is neither shown nor paired with a controller: the test only looks at which widgets
// exist and whether they are enabled.
TEST_F(TweaksViews, EmptyStatesAndTheRandomSeedSwitch)
{
    TweaksView view;
    view.setDelegate(&delegate);
    view.setData(procedural);
    // Two kinds of empty are told apart. An array that does not hold tweaks leaves the panel
    // blank, while an empty array of tweaks shows the "No Parameters" text; isEmpty is true for
    // both.
    view.setDataPath(QStringLiteral("sourcesInputs")); // an array, not of tweaks
    EXPECT_TRUE(view.isEmpty());
    EXPECT_TRUE(view.findChildren<QLabel*>().isEmpty());

    view.setDataPath(QStringLiteral("tweaks"));
    EXPECT_TRUE(view.isEmpty());
    ASSERT_EQ(view.findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(view.findChild<QLabel*>()->text(), QStringLiteral("<i>No Parameters</i>"));

    // Added while the panel is open, so it must leave the empty state by itself.
    tweak("DataTweakInt", "$randomseed", desc(TweakDesc::RandomSeed));
    tweak("DataTweakInt", "count", desc(TweakDesc::NoWidget));
    EXPECT_FALSE(view.isEmpty());
    // The switch goes by identifier and touches that row alone; "count" stays enabled.
    view.setTweakEnabled(QStringLiteral("$randomseed"), false);
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("$randomseed"))->isEnabled());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("count"))->isEnabled());

    {
        // This delegate dies at the end of the block while the panel still refers to it. The panel
        // must notice and answer null afterwards, not keep a dangling pointer.
        TestDelegate gone;
        gone.descs = delegate.descs;
        view.setDelegate(&gone);
        EXPECT_EQ(view.delegate(), &gone);
    }
    EXPECT_EQ(view.delegate(), nullptr);
    // The append makes the panel rebuild with no delegate to describe the rows, so even "count"
    // disappears. The fixture's own delegate knows "late", but the panel no longer asks it.
    tweak("DataTweakInt", "late", desc(TweakDesc::NoWidget));
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("count")), nullptr) << "no delegate: an empty panel";
    // Without a delegate there is not even the "No Parameters" text, although the path still leads
    // to tweaks.
    EXPECT_TRUE(view.findChildren<QLabel*>().isEmpty());
}

} // namespace
} // namespace ViewsTest
