// The "Layers" dock's panel as the paint editor's document editor makes it: from the installed layer stack panel
// maker, seen through the editor's panel interface, with no controller of the editor's own.
#include "k7paint/src/LayersStackPanelAdapter.h"

#include "painteditor/src/DocumentEditor.h"
#include "views/src/PanelFactories.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

class LayersStackPanelAdapterTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        PanelFactories::instance().layersStackPanel = nullptr;
        setLayersStackPanelFactory(nullptr);
    }
};

TEST_F(LayersStackPanelAdapterTest, TheDockHoldsTheInstalledPanelWhichKeepsItsOwnController)
{
    QWidget* made = nullptr;
    PanelFactories::instance().layersStackPanel = [&made](QWidget* parent) {
        made = new QWidget(parent);
        made->setObjectName(QStringLiteral("layersPanel"));
        return made;
    };
    installLayersStackPanel();
    DocumentEditor editor;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(editor.layersDockContent(), made);
    ASSERT_NE(editor.layersPanel(), nullptr);
    EXPECT_EQ(editor.layersPanel()->widget(), made);
    EXPECT_TRUE(editor.layersPanel()->hasOwnController());
    // A panel that is no layer stack view has no state to keep and no layer to add: nothing happens.
    editor.layersPanel()->saveState(Object());
    editor.layersPanel()->restoreState(Object());
    editor.layersPanel()->createNewLayer();
    delete made;
}

TEST_F(LayersStackPanelAdapterTest, WithoutAPanelMakerTheDockStaysEmpty)
{
    installLayersStackPanel();
    DocumentEditor editor;
    EXPECT_EQ(editor.layersPanel(), nullptr);
    ASSERT_NE(editor.layersDockContent(), nullptr);
    EXPECT_EQ(editor.layersDockContent()->objectName(), QStringLiteral("layersStack"));
    delete editor.layersDockContent();
}

} // namespace
} // namespace Qvx
