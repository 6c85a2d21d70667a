// The panels the views module registers, as the paint editor shows them once start-up has filled the two
// registries: the context tool bar's strips for a brush and for the geometry fill, and the layer panel of the
// "Properties" dock with the selected layer's instance family, and the fill panel of the action panel for a fill.

#include "PanelsFixture.h"
#include "dataviews/src/AbstractDataView.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/EnumComboBox.h"
#include "k7widgets/src/Slider.h"
#include "painteditor/src/ActionEditor.h"
#include "painteditor/src/DefaultToolActions.h"
#include "painteditor/src/DefaultToolResources.h"
#include "painteditor/src/EditionTargetProperties.h"
#include "painteditor/src/PaintEditorToolBar.h"
#include "views/src/ActionFillView.h"
#include "views/src/LayerInstanceView.h"
#include "views/src/ToolBarBrushParametersView.h"
#include "views/src/ToolBarDecalParametersView.h"
#include "views/src/ViewRegistrations.h"

#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>

namespace Qvx::test {
namespace {

class RegisteredPanels : public PanelsFixture
{
protected:
    // Start-up fills the registries once per process; a second registration of a row changes no lookup.
    static void SetUpTestSuite()
    {
        // Both registries must be filled before a test builds a tool bar or an editor, as the
        // panels are looked up there.
        registerDataViews();
        registerToolBarViews();
    }
    void SetUp() override
    {
        PanelsFixture::SetUp();
        // The default tool resources are in place before the document opens, and TearDown drops
        // them before the base fixture goes.
        resources_ = std::make_unique<DefaultToolResources>();
        openDocument();
    }
    void TearDown() override
    {
        resources_.reset();
        PanelsFixture::TearDown();
    }

private:
    std::unique_ptr<DefaultToolResources> resources_;
};

TEST_F(RegisteredPanels, TheToolBarShowsTheBrushStripAndTheFillStrip)
{
    PaintEditorToolBar bar;
    bar.resize(1200, 40);
    bar.show();
    K7AppState* state = K7AppState::instance();
    // The bar follows the application state: setting the edited action is what selects the strip.
    // The view is therefore fetched from the bar again after each change rather than kept.
    state->setEditedAction(createDefaultPaint(*context, 1));
    auto* strip = qobject_cast<ToolBarBrushParametersView*>(bar.toolView());
    ASSERT_NE(strip, nullptr);
    QStringList shown;
    for (const char* name : { "size", "flow", "opacity", "spacing" }) {
        Slider* slider = strip->slider(QLatin1String(name));
        ASSERT_NE(slider, nullptr) << name;
        // isVisibleTo asks whether the slider would show if the bar did, so the result does not
        // hang on the window system having exposed the window. A hidden slider is missing from the
        // list and makes the comparison below fail with the names that remain.
        if (slider->isVisibleTo(&bar))
            shown << slider->text();
    }
    EXPECT_EQ(shown, (QStringList { "Size", "Flow", "Stroke opacity", "Spacing" }));
    EXPECT_TRUE(strip->isEnabled());

    state->setEditedAction(createDefaultDecal(*context, 1));
    auto* fill = qobject_cast<ToolBarDecalParametersView*>(bar.toolView());
    ASSERT_NE(fill, nullptr);
    for (const char* name : { "triangle", "polygon", "element", "uvchunk" }) {
        auto* button = fill->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisibleTo(&bar)) << name;
    }
    EXPECT_NE(fill->colorEditor(), nullptr);
}

TEST_F(RegisteredPanels, TheLayerPanelShowsTheSelectedLayersInstanceFamily)
{
    LayerPropertiesEditor panel;
    auto* family = qobject_cast<LayerInstanceView*>(panel.view());
    ASSERT_NE(family, nullptr);
    // The panel was built before this target was set, so the view must pick the layer up from the
    // application state.
    K7AppState::instance()->setEditionTarget(layer);
    EXPECT_EQ(family->data(), layer);
    ASSERT_EQ(family->instancesView()->model()->rowCount(), 1);
    // Only the end of the text is compared, which leaves room for a prefix before the layer's
    // name.
    EXPECT_TRUE(family->instancesView()->model()->index(0, 0).data().toString().endsWith(QStringLiteral("layer 0")));
}

TEST_F(RegisteredPanels, TheActionPanelShowsTheFillPanelWhoseProjectionChangesItsRowsInOneStep)
{
    ActionEditor editor(1);
    K7AppState* state = K7AppState::instance();
    state->setEditedActionAndTarget(fill);
    auto* panel = qobject_cast<ActionFillView*>(editor.currentView());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->data(), fill);
    auto* projection = panel->findChild<EnumComboBox*>(QStringLiteral("projection"));
    ASSERT_NE(projection, nullptr);
    // The editor is never shown in this test, so isVisible would be false for each row. isHidden
    // reads the row's own state instead.
    EXPECT_TRUE(panel->findChild<QWidget*>(QStringLiteral("hardness"))->isHidden());

    const int index = projection->findText(QStringLiteral("Tri-planar projection"));
    projection->setCurrentIndex(index);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the test emits it by
    // hand to act as the user.
    emit projection->activated(index);
    EXPECT_EQ(fill.getPrimitive("projection").enumValue().value, 2);
    EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("hardness"))->isHidden()) << "its rows change at once";
    // The new projection must be a single step: one undo takes the stored value from 2 back to 0.
    ASSERT_EQ(state->undoStack()->count(), 1);
    state->undoStack()->undo();
    EXPECT_EQ(fill.getPrimitive("projection").enumValue().value, 0);
}

} // namespace
} // namespace Qvx::test
