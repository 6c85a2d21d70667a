// The anchor panel of an anchor in the second layer of the application's document: its list follows undoable
// edits of the stack (a reference added, a second one in the same action, undone), keeps the widgets of entries
// that stay, names a referencing effect after its layer, jumps on a left press only and lights the referencing
// rows while hovered; renaming is a step only on a change.

#include "views/src/AnchorView.h"

#include "AppDocument.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/ReferenceHoverScope.h"
#include "datautils/src/SourceBuilders.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace ViewsTest {
namespace {

class AnchorViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        anchor = addAnchor(1);
        anchor.setPrimitive("label", Primitive(std::string("Base")));
        doc.layer(0).setPrimitive("label", Primitive(std::string("Rust")));
        view = std::make_unique<Qvx::AnchorView>();
        pair(view.get());
        view->setData(anchor);
        view->resize(400, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        view.reset();
        AppDocument::TearDown();
    }
    // One undo step that adds a reference to the anchor into `action`'s sources.
    void addReference(const Object& action)
    {
        Qvx::DataModifier modifier(undo());
        modifier.addObject(action, QStringLiteral("sources"), -1, Qvx::createReferenceSource(doc.context, anchor));
    }
    QList<QPushButton*> entries() const
    {
        return view->findChild<QWidget*>(QStringLiteral("references_entries"))->findChildren<QPushButton*>();
    }
    bool emptyShown() const
    {
        return view->findChild<QLabel*>(QStringLiteral("no_references"))->isVisibleTo(view.get());
    }
    static int hover(const Object& object)
    {
        return object.property(Qvx::ReferenceHoverScope::propertyName(), 0).toInt();
    }

    Object anchor;
    std::unique_ptr<Qvx::AnchorView> view;
};

TEST_F(AnchorViews, TheListFollowsUndoableEditsAndKeepsTheEntriesThatStay)
{
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_TRUE(emptyShown());
    addReference(fill);
    ASSERT_EQ(entries().size(), 1);
    EXPECT_FALSE(emptyShown());
    EXPECT_EQ(entries().first()->text(), QStringLiteral("Rust")) << "the layer's own fill";
    EXPECT_EQ(entries().first()->toolTip(), QStringLiteral("Click to jump to the reference"));
    QPushButton* first = entries().first();
    addReference(fill);
    ASSERT_EQ(entries().size(), 1) << "two sources of one action";
    EXPECT_EQ(entries().first(), first) << "no new widget";

    Object effect = doc.context.createObject("DataActionFill");
    effect.setPrimitive("label", Primitive(std::string("Tone")));
    doc.layer(0).getObject("actions").appendObject("items", effect);
    addReference(effect);
    ASSERT_EQ(entries().size(), 2);
    EXPECT_EQ(entries().at(1)->text(), QStringLiteral("Rust - Tone"));

    undoByAction();
    undoByAction();
    EXPECT_EQ(entries().size(), 1);
    undoByAction();
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_TRUE(emptyShown());
}

// The texts are made again only when what they read changed: each edit below is one step whose change shows in
// the same widgets, and undoing them brings the first texts back.
TEST_F(AnchorViews, AnEntrysTextFollowsItsLayerItsEffectAndItsPlaceInTheStack)
{
    addReference(fill);
    Object effect = doc.context.createObject("DataActionFill");
    effect.setPrimitive("label", Primitive(std::string("Tone")));
    doc.layer(0).getObject("actions").appendObject("items", effect);
    addReference(effect);
    const QList<QPushButton*> shown = entries();
    ASSERT_EQ(shown.size(), 2);
    const auto texts = [&] { return entries().at(0)->text() + QStringLiteral(" | ") + entries().at(1)->text(); };
    ASSERT_EQ(texts(), QStringLiteral("Rust | Rust - Tone"));

    Qvx::DataModifier modifier(undo());
    const int steps = undo()->index();
    modifier.setPrimitive(doc.layer(0), QStringLiteral("label"), Primitive(std::string("Iron")));
    EXPECT_EQ(texts(), QStringLiteral("Iron | Iron - Tone"));
    modifier.setPrimitive(effect, QStringLiteral("label"), Primitive(std::string("Grain")));
    EXPECT_EQ(texts(), QStringLiteral("Iron | Iron - Grain"));
    modifier.setPrimitive(fill, QStringLiteral("label"), Primitive(std::string("Ground")));
    EXPECT_EQ(texts(), QStringLiteral("Iron | Iron - Grain")) << "the first separator shows its layer only";
    // A separator below it makes the layer's own fill an effect like the others.
    modifier.addObject(
        doc.layer(0).getObject("actions"), QStringLiteral("items"), 0, doc.context.createObject("DataActionSeparator"));
    EXPECT_EQ(texts(), QStringLiteral("Iron - Ground | Iron - Grain"));
    EXPECT_EQ(entries(), shown) << "no new widget";

    EXPECT_EQ(undo()->index(), steps + 4) << "one step each";
    for (int i = 0; i < 4; ++i)
        undoByAction();
    EXPECT_EQ(texts(), QStringLiteral("Rust | Rust - Tone"));
    EXPECT_EQ(entries(), shown);
}

TEST_F(AnchorViews, ALeftPressJumpsAndHoverLightsTheReferencingRows)
{
    addReference(fill);
    ASSERT_EQ(entries().size(), 1);
    QPushButton* entry = entries().first();
    QTest::mousePress(entry, Qt::RightButton);
    EXPECT_NE(state->editedAction(), fill);
    QTest::mousePress(entry, Qt::LeftButton);
    EXPECT_EQ(state->editedAction(), fill);
    EXPECT_EQ(state->editionTarget(), fill);
    EXPECT_FALSE(entry->isDown()) << "the press is not passed on";

    QEvent enter(QEvent::HoverEnter);
    QCoreApplication::sendEvent(entry, &enter);
    EXPECT_EQ(hover(fill), 1);
    EXPECT_EQ(hover(doc.layer(0)), 1);
    QEvent leave(QEvent::HoverLeave);
    QCoreApplication::sendEvent(entry, &leave);
    EXPECT_EQ(hover(fill), 0);
    QCoreApplication::sendEvent(entry, &enter);
    view.reset();
    EXPECT_EQ(hover(fill), 0) << "nothing stays lit";
}

TEST_F(AnchorViews, RenamingIsAStepOnlyOnAChangeAndKeepsAnEmptyName)
{
    auto* name = view->findChild<QLineEdit*>(QStringLiteral("name_edit"));
    EXPECT_EQ(name->text(), QStringLiteral("Base"));
    emit name->editingFinished();
    EXPECT_EQ(undo()->count(), 0);
    name->setText(QStringLiteral("Under"));
    emit name->editingFinished();
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Rename anchor point"));
    EXPECT_EQ(anchor.getByteArray("label"), "Under");
    name->clear();
    emit name->editingFinished();
    EXPECT_EQ(anchor.getByteArray("label"), "");
    undoByAction();
    EXPECT_EQ(name->text(), QStringLiteral("Under")) << "the panel follows the undo";
}

} // namespace
} // namespace ViewsTest
