// The Layers panel as the application builds it: made by the installed panel factory, under the application's
// style sheet, in a dock of a main window whose default layout leaves it fewer pixels than its rows need.
#include "AppDocument.h"
#include "AppStyleSheet.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DocumentBuilders.h"
#include "k7widgets/src/ListView.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackView.h"
#include "views/src/PanelFactories.h"
#include "views/src/ViewRegistrations.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <vector>

namespace {

using namespace ViewsTest;
using Qvx::LayersStackView;
using Qvx::LayerView;

class LayersDock : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // Bottom to top: a layer with an effect, four plain layers: more than the dock's least height shows.
        doc.layers.clearArray("items");
        for (int i = 0; i < kLayers; ++i) {
            Object layer = Qvx::createPaintLayer(doc.context);
            layer.setPrimitive("label", Primitive(std::string("Layer ") + std::to_string(i)));
            if (i == 0)
                layer.getObject("actions").appendObject("items", Qvx::createLevelsFilter(doc.context, 1));
            doc.layers.appendObject("items", layer);
        }
        // The panel opens on another stack, as the application's dock does before a project's stack is edited.
        state->setEditedStack(doc.otherStack);
        Qvx::installPanelFactories();
        panel = qobject_cast<LayersStackView*>(Qvx::PanelFactories::instance().makeLayersStackPanel(nullptr));
        ASSERT_NE(panel, nullptr);
        dock = new QDockWidget(QStringLiteral("Layers"), &window);
        dock->setWidget(panel);
        window.setCentralWidget(new QWidget());
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        delete dock;
        Qvx::PanelFactories::instance().reset();
        AppDocument::TearDown();
    }

    std::vector<LayerView*> rows() const
    {
        std::vector<LayerView*> out;
        panel->listView()->forEachWidget([&out](QWidget* widget) {
            if (auto* row = qobject_cast<LayerView*>(widget))
                out.push_back(row);
        });
        return out;
    }
    // The dock gets `height` pixels.
    void squeezeTo(int height)
    {
        window.resize(360, 400);
        dock->setFixedHeight(height);
        QApplication::processEvents();
    }
    // The rows are made while the dock is shown, as when a project's stack becomes the edited one.
    void showStack()
    {
        state->setEditedStack(doc.stack);
        ASSERT_EQ(rows().size(), size_t(kLayers));
    }
    int heightOf(int layer) const { return panel->layerWidget(doc.layer(layer))->height(); }

    static constexpr int kLayers = 5;
    AppStyleSheet style;
    QMainWindow window;
    QDockWidget* dock = nullptr;
    LayersStackView* panel = nullptr;
};

// Rows made in a shown dock shorter than the list take their height at once, before any frame is painted, and
// the rows that do not fit scroll.
TEST_F(LayersDock, RowsMadeInAShortDockHaveTheirHeightAtOnceAndTheListScrolls)
{
    squeezeTo(150);
    const int shown = panel->listView()->viewport()->height();
    EXPECT_GE(shown, 3 * 44) << "the dock keeps room for three rows";
    ASSERT_LT(shown, kLayers * 40) << "the list shows fewer pixels than its rows need";
    ASSERT_NO_FATAL_FAILURE(showStack());
    for (LayerView* row : rows()) {
        EXPECT_GE(row->height(), 40);
        EXPECT_EQ(row->height(), row->sizeHint().height());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->listView()->verticalScrollBar()->maximum() > 0; }, 2000));
    // The effect's line, listed a moment later, adds to its row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heightOf(0) > heightOf(1); }, 2000));
    EXPECT_EQ(heightOf(1), heightOf(2));
    for (LayerView* row : rows())
        EXPECT_EQ(row->height(), row->sizeHint().height());
}

TEST_F(LayersDock, RowsKeepTheirHeightWhenTheDockShrinks)
{
    squeezeTo(400);
    ASSERT_NO_FATAL_FAILURE(showStack());
    QApplication::processEvents();
    const int tall = heightOf(1);
    EXPECT_GE(tall, 40);
    squeezeTo(90);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->listView()->viewport()->height() < kLayers * 40; }, 2000));
    for (LayerView* row : rows())
        EXPECT_EQ(row->height(), row->sizeHint().height());
    EXPECT_EQ(heightOf(1), tall);
}

// Ctrl+Shift+F typed in the panel: one fill layer on top, one row more, one step that undo takes back, no error.
TEST_F(LayersDock, TheFillShortcutAddsOneRowInOneStepWithoutAnError)
{
    squeezeTo(300);
    ASSERT_NO_FATAL_FAILURE(showStack());
    panel->selectItem(Qvx::SelectionItem(doc.layer(kLayers - 1), 0), 0);
    const uint64_t before = documentHash(doc.document);
    QWidget* target = panel->layerWidget(doc.layer(kLayers - 1));
    ASSERT_NE(target, nullptr);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);

    ASSERT_EQ(doc.layers.arraySize("items"), size_t(kLayers + 1));
    const Object added = doc.layer(kLayers);
    EXPECT_EQ(added.getObject("actions").getObjectAt("items", 0).typeName(), "DataActionFill");
    EXPECT_EQ(rows().size(), size_t(kLayers + 1));
    ASSERT_NE(panel->layerWidget(added), nullptr);
    EXPECT_EQ(panel->selectedObjects(), std::vector<Object> { added });
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Add fill layer"));
    const QStringList errors = logLines().filter(QStringLiteral("Layers stack view"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    undoByAction();
    EXPECT_EQ(doc.layers.arraySize("items"), size_t(kLayers));
    EXPECT_EQ(rows().size(), size_t(kLayers));
    EXPECT_EQ(documentHash(doc.document), before);
}

} // namespace

