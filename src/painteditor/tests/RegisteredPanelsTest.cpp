// The panels the views module registers, as the paint editor shows them once start-up has filled the two
// registries: the context tool bar's strips for a brush and for the geometry fill, and the layer panel of the
// "Properties" dock with the selected layer's instance family.

#include "PanelsFixture.h"
#include "dataviews/src/AbstractDataView.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/Slider.h"
#include "painteditor/src/DefaultToolActions.h"
#include "painteditor/src/DefaultToolResources.h"
#include "painteditor/src/EditionTargetProperties.h"
#include "painteditor/src/PaintEditorToolBar.h"
#include "views/src/LayerInstanceView.h"
#include "views/src/ToolBarBrushParametersView.h"
#include "views/src/ToolBarDecalParametersView.h"
#include "views/src/ViewRegistrations.h"

#include <QToolButton>
#include <QTreeView>

namespace Qvx::test {
namespace {

class RegisteredPanels : public PanelsFixture
{
protected:
    // Start-up fills the registries once per process; a second registration of a row changes no lookup.
    static void SetUpTestSuite()
    {
        registerDataViews();
        registerToolBarViews();
    }
    void SetUp() override
    {
        PanelsFixture::SetUp();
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
    state->setEditedAction(createDefaultPaint(*context, 1));
    auto* strip = qobject_cast<ToolBarBrushParametersView*>(bar.toolView());
    ASSERT_NE(strip, nullptr);
    QStringList shown;
    for (const char* name : { "size", "flow", "opacity", "spacing" }) {
        Slider* slider = strip->slider(QLatin1String(name));
        ASSERT_NE(slider, nullptr) << name;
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
    K7AppState::instance()->setEditionTarget(layer);
    EXPECT_EQ(family->data(), layer);
    ASSERT_EQ(family->instancesView()->model()->rowCount(), 1);
    EXPECT_TRUE(family->instancesView()->model()->index(0, 0).data().toString().endsWith(QStringLiteral("layer 0")));
}

} // namespace
} // namespace Qvx::test
