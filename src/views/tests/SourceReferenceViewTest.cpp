// The reference panel on a source that references an anchor point of the application's document: the mapping
// rows and the groups each mode shows, a mapping change (added, updated, and removed when identity) with the
// levels reset as one "Set channel" step that "Edit > Undo" reverses, the alpha behaviour as its own step,
// refreshes that request nothing, and a deleted anchor.

#include "views/src/SourceReferenceView.h"

#include "AppDocument.h"
#include "data/src/Struct.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/SourceBuilders.h"
#include "k7widgets/src/GroupWidget.h"
#include "views/src/LevelsView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

namespace ViewsTest {
namespace {

// Drives a SourceReferenceView through its combo boxes and compares what it shows with the
// document objects behind it. Each test writes a mode or bindings into the shared source, sets the
// output channels and then calls setData. A choice made in a box is expected to reach the document
// as an undo step and to come back to the boxes through a reload. For that reason the tests look
// rows up again after an edit.
constexpr int kColor = 0x1;
constexpr int kHeight = 0x2;

class SourceReferenceViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        anchor = doc.context.createObject("DataActionAnchor");
        // The last test deletes this anchor as index 1, so the stack must hold exactly one action
        // before this append.
        doc.layers.getObjectAt("items", 0).getObject("actions").appendObject("items", anchor);
        source = Qvx::createReferenceSource(doc.context, anchor);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an
        // invalid source.
        ASSERT_TRUE(source.isValid());
        fill.appendObject("sources", source);
        reference = source.getObject("reference");
        pair(&view);
    }

    // Searches by object name on each call, so it also finds rows made by a reload. The tests take
    // row i to be the i-th channel given to setOutputChannels.
    QList<QWidget*> rows() const
    {
        QList<QWidget*> out;
        for (QWidget* row : view.findChildren<QWidget*>(QStringLiteral("ChannelMappingView")))
            out << row;
        return out;
    }
    static QComboBox* box(QWidget* row) { return row->findChild<QComboBox*>(QStringLiteral("ComboBox")); }
    static QString label(QWidget* row) { return row->findChild<QLabel*>(QStringLiteral("Label"))->text(); }
    QComboBox* alpha() const { return box(view.findChild<QWidget*>(QStringLiteral("AlphaBehaviorView"))); }
    Qvx::GroupWidget* group(const char* name) const { return view.findChild<Qvx::GroupWidget*>(QLatin1String(name)); }
    // Reads the pairs (source, output) from the document in stored order, independent of the
    // widgets. A pair { 2, 1 } means that output kColor takes its values from kHeight.
    std::vector<std::pair<int, int>> bindings() const
    {
        std::vector<std::pair<int, int>> out;
        for (size_t i = 0; i < reference.arraySize("bindings"); ++i) {
            const Qvx::Struct b = reference.getStructAt("bindings", int32_t(i));
            out.emplace_back(b.getPrimitive("source").enumValue().value, b.getPrimitive("output").enumValue().value);
        }
        return out;
    }
    // A text that the box lacks makes findText return -1, which clears the selection instead of
    // failing here.
    void choose(QWidget* row, const QString& text) { box(row)->setCurrentIndex(box(row)->findText(text)); }
    QString channelLabel(int type) const { return Qvx::ChannelPresenter::createForType(type, doc.stack).label(); }

    Object anchor, source, reference;
    // Declared last and so destroyed first, while the objects above and the base fixture's
    // document still exist.
    Qvx::SourceReferenceView view;
};

TEST_F(SourceReferenceViews, MaterialModeMapsEachChannelAndAChangeIsOneStepWithTheLevelsReset)
{
    source.setPrimitive("mode", Primitive(Qvx::PaintData::EnumBase(1)));
    view.setOutputChannels({ kColor, kHeight });
    // The spy is in place before setData, so a macro started while the boxes are being filled
    // would be counted.
    QSignalSpy macros(&view, &Qvx::AbstractDataView::startMacro);
    view.setData(source);
    EXPECT_EQ(macros.count(), 0) << "a refresh requests nothing";

    const QList<QWidget*> shown = rows();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(label(shown[0]), channelLabel(kColor));
    EXPECT_EQ(label(shown[1]), channelLabel(kHeight));
    EXPECT_EQ(box(shown[0])->currentText(), channelLabel(kColor)) << "no binding: the same channel";
    EXPECT_EQ(box(shown[1])->currentText(), channelLabel(kHeight));
    EXPECT_EQ(box(shown[0])->itemText(0), QStringLiteral("Not mapped"));
    // isHidden reports the widget's own state, while isVisible would also depend on its ancestors
    // being shown.
    EXPECT_FALSE(group("channelsMappingGroup")->isHidden());
    EXPECT_FALSE(group("channelsMappingGroup")->isHeaderHidden());
    EXPECT_TRUE(alpha()->parentWidget()->isHidden()) << "material mode: no alpha row";
    EXPECT_TRUE(group("levelsGroup")->isHidden());

    // Kept to compare identity: the edit must put another object in its place, and the undo must
    // bring back this very one.
    const Object levels = source.getObject("levels");
    choose(shown[0], channelLabel(kHeight));
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Set channel"));
    EXPECT_EQ(bindings(), (std::vector<std::pair<int, int>> { { kHeight, kColor } }));
    EXPECT_NE(source.getObject("levels"), levels) << "new identity levels in the same step";
    EXPECT_EQ(box(rows()[0])->currentText(), channelLabel(kHeight)) << "the reload shows the binding";

    // Created without a parent, so the unique_ptr is its owner. Triggering it takes the path of
    // the menu entry rather than calling undo() directly.
    std::unique_ptr<QAction> undoAction(undo()->createUndoAction(nullptr));
    undoAction->trigger();
    EXPECT_TRUE(bindings().empty());
    EXPECT_EQ(source.getObject("levels"), levels);
    // Puts the binding back so that the next choice is a real change. After the undo the box would
    // already stand on the colour channel.
    undo()->redo();

    // Back to itself: the binding goes.
    choose(rows()[0], channelLabel(kColor));
    // The redo kept the first step, and the change back is a second step, not merged into it.
    EXPECT_EQ(undo()->count(), 2);
    EXPECT_TRUE(bindings().empty());
}

TEST_F(SourceReferenceViews, TheLastBindingOfAnOutputIsShownAndEditedAndAMissingChannelIsNotMapped)
{
    Qvx::Struct first = doc.context.createStruct("DataReferenceBinding");
    first.setPrimitive("source", Primitive(Qvx::PaintData::EnumBase(kColor)));
    first.setPrimitive("output", Primitive(Qvx::PaintData::EnumBase(kHeight)));
    reference.appendStruct("bindings", first);
    Qvx::Struct second = doc.context.createStruct("DataReferenceBinding");
    second.setPrimitive("source", Primitive(Qvx::PaintData::EnumBase(0x400)));
    second.setPrimitive("output", Primitive(Qvx::PaintData::EnumBase(kHeight)));
    reference.appendStruct("bindings", second);
    view.setOutputChannels({ kColor, kHeight });
    view.setData(source);
    // Index 0 is the "Not mapped" entry. Had the view used the first binding, the row would show
    // the colour channel instead.
    EXPECT_EQ(box(rows()[1])->currentIndex(), 0) << "a channel the anchor's stack lacks";

    choose(rows()[1], channelLabel(kColor));
    // Before the edit the pairs are { 1, 2 } and { 0x400, 2 }. Only the second is rewritten, in
    // place, so two equal pairs remain and are not merged.
    EXPECT_EQ(bindings(), (std::vector<std::pair<int, int>> { { kColor, kHeight }, { kColor, kHeight } }))
        << "the last one changed";
}

TEST_F(SourceReferenceViews, SingleChannelModeShowsTheAlphaRowAndTheLevels)
{
    source.setPrimitive("mode", Primitive(Qvx::PaintData::EnumBase(2)));
    view.setOutputChannels({ kHeight });
    view.setData(source);
    ASSERT_EQ(rows().size(), 1);
    // The single row has a fixed label here, not the name of its output channel as in material
    // mode.
    EXPECT_EQ(label(rows()[0]), QStringLiteral("Referenced channel"));
    EXPECT_TRUE(group("channelsMappingGroup")->isHeaderHidden());
    EXPECT_FALSE(alpha()->parentWidget()->isHidden());
    EXPECT_FALSE(group("levelsGroup")->isHidden());
    EXPECT_EQ(view.levelsView()->data(), source.getObject("levels"));
    EXPECT_EQ(alpha()->currentText(), QStringLiteral("Keep alpha"));

    alpha()->setCurrentIndex(alpha()->findText(QStringLiteral("Extract alpha")));
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Set reference alpha behavior"));
    EXPECT_EQ(source.getPrimitive("alphaMatte").enumValue().value, 1);
    // No reload is called after this undo: the view has to follow the document by itself.
    undo()->undo();
    EXPECT_EQ(alpha()->currentText(), QStringLiteral("Keep alpha")) << "the undo shows";

    // The anchor deleted: both groups hide.
    doc.layers.getObjectAt("items", 0).getObject("actions").removeAt("items", 1);
    // The anchor was taken out directly, not through the view, and the test asks for the refresh
    // itself.
    view.reloadData();
    EXPECT_TRUE(group("channelsMappingGroup")->isHidden());
    EXPECT_TRUE(group("levelsGroup")->isHidden());
    EXPECT_FALSE(view.levelsView()->data().isValid());
}

} // namespace
} // namespace ViewsTest
