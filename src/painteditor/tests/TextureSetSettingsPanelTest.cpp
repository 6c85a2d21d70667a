// The panels the views module registers for the texture set and for effects, as the paint editor shows them once
// start-up has filled the registry: the "Texture Set Settings" dock's panel over the edited stack, where a size
// picked in the dock is one entry of the History that the Edit menu's Undo takes back to the document's hash; and
// the action panel's levels, anchor and procedural panels for the edited effect.

#include "PanelsFixture.h"
#include "datautils/src/ActionBuilders.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/SizeWidget.h"
#include "painteditor/src/ActionEditor.h"
#include "painteditor/src/DocumentEditor.h"
#include "views/src/AnchorView.h"
#include "views/src/ChannelView.h"
#include "views/src/EffectLevelsView.h"
#include "views/src/EffectProceduralView.h"
#include "views/src/MaterialView.h"
#include "views/src/ViewRegistrations.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUndoStack>

namespace Qvx::test {
namespace {

class TextureSetSettingsPanel : public PanelsFixture
{
protected:
    static void SetUpTestSuite() { registerDataViews(); }
};

TEST_F(TextureSetSettingsPanel, TheDockShowsTheEditedStackAndASizeIsOneHistoryEntry)
{
    DocumentEditor editor;
    openDocument();
    auto* panel = qobject_cast<MaterialView*>(editor.textureSetSettings()->widget(0));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->data(), stack);
    EXPECT_TRUE(panel->isEnabled());
    const QList<ChannelView*> rows = panel->findChildren<ChannelView*>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->findChild<QLineEdit*>(QStringLiteral("name"))->text(), QStringLiteral("Base Color"));
    EXPECT_EQ(panel->findChild<QPushButton*>(QStringLiteral("bake"))->text(), QStringLiteral("Bake Mesh Maps"));

    auto* size = panel->findChild<SizeWidget*>(QStringLiteral("size"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->pow2Size(), PaintData::Int2(11, 11));
    auto* width = size->findChild<QComboBox*>(QStringLiteral("width"));
    QUndoStack* history = K7AppState::instance()->undoStackFor(stack);
    ASSERT_NE(history, nullptr);
    gui()->addUndoStack(history, true);
    const uint64_t before = document.hash({}, 1);
    QTest::keyClick(width, Qt::Key_Up);
    ASSERT_EQ(history->count(), 1);
    EXPECT_EQ(history->text(0), QStringLiteral("Change texture set resolution"));
    EXPECT_EQ(material.getInt2Member("resolutionLog2"), PaintData::Int2(10, 10));
    QAction* undo = undoAction();
    ASSERT_NE(undo, nullptr);
    undo->trigger();
    EXPECT_EQ(document.hash({}, 1), before);
    EXPECT_EQ(size->pow2Size(), PaintData::Int2(11, 11));
}

TEST_F(TextureSetSettingsPanel, TheActionPanelShowsTheLevelsAnchorAndProceduralPanels)
{
    openDocument();
    ActionEditor editor(1);
    K7AppState* state = K7AppState::instance();
    Object actions = layer.getObject("actions");
    struct Case
    {
        const char* className;
        Object effect;
    };
    const Case cases[] = {
        { "Qvx::EffectLevelsView", createLevelsFilter(*context, 1) },
        { "Qvx::AnchorView", context->createObject("DataActionAnchor") },
        { "Qvx::EffectProceduralView", createProceduralFilter(*context, false) },
    };
    for (const Case& c : cases) {
        actions.appendObject("items", c.effect);
        state->setEditedActionAndTarget(c.effect);
        auto* view = qobject_cast<AbstractDataView*>(editor.currentView());
        ASSERT_NE(view, nullptr) << c.className;
        EXPECT_STREQ(view->metaObject()->className(), c.className);
        EXPECT_EQ(view->data(), c.effect);
    }
}

} // namespace
} // namespace Qvx::test
