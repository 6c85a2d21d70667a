// A fill that follows an anchor keeps following it when the layer panel's gestures copy the anchor's layer with
// new uids: a move into a folder, "Group layer(s)", and "Cut layer(s)" then "Paste layer(s)". A 256 x 256 texture
// set (base colour) holds, bottom first, the "Anchored" layer (a rust fill under the anchor "Rust"), an empty
// folder and the "Follower" layer, whose only fill reads the anchor. After each gesture the follower's reference
// names the moved anchor, the follower's content renders through the real engine as it did before, and Edit >
// Undo gives the document back exactly.

#include "RealEngineFixture.h"
#include "dataviews/src/DataController.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/DragAndDropWidget.h"
#include "k7widgets/src/ListView.h"
#include "k7widgets/src/ListViewParts.h"
#include "paintengine/tests/support/QuadSceneFixture.h"
#include "utils/src/SignalConnections.h"
#include "views/src/LayerActions.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackView.h"
#include "views/src/ObjectMimeData.h"
#include "views/src/ViewsResources.h"
#include "views/tests/RenderedLayerPreviews.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QImage>
#include <QTest>
#include <QUndoStack>
#include <cstdlib>
#include <functional>

using namespace EngineIntegrationTest;
using Qvx::SelectionItem;
using Qvx::PaintEngine::Test::QuadScene;

namespace {

constexpr int kLog2Size = 8;
constexpr uint32_t kBase = Qvx::PaintData::DataChannelType_BaseColor;

class AnchorLinksRenderTest : public RealEngineFixture
{
protected:
    void SetUp() override
    {
        RealEngineFixture::SetUp();
        ASSERT_TRUE(quad.load());
        Qvx::initViewsResources();
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });

        useSceneMaterial(quad.materialUid, kLog2Size, { { int(kBase), Qvx::PaintData::DataChannelFormat_RGB8 } });
        layers = stack.getObject("stack");

        Object anchoredActions = addColorLayer(layers);
        anchored = anchoredActions.parent();
        anchored.setPrimitive("label", Primitive(std::string("Anchored")));
        addFill(anchoredActions, kBase, { 0.8f, 0.3f, 0.1f });
        anchor = append(anchoredActions, "items", "DataActionAnchor");
        anchor.setPrimitive("enabled", Primitive(true));
        anchor.setPrimitive("channelTypes", Primitive(~0u));
        anchor.setPrimitive("label", Primitive(std::string("Rust")));

        folder = append(layers, "items", "DataLayerGroup");
        folder.setPrimitive("label", Primitive(std::string("Folder")));
        folder.setPrimitive("enabled", Primitive(true));
        folder.setPrimitive("GUIcollapsedState", Primitive(false));
        folder.as<Qvx::PaintData::DataLayerGroup>()->perChannelBlending.push_back(normalBlending(~0u));
        folder.setObject("subStack", context.createObject("DataStackLayers"));

        Object followerActions = addColorLayer(layers);
        follower = followerActions.parent();
        follower.setPrimitive("label", Primitive(std::string("Follower")));
        addFill(followerActions, kBase, { 0.f, 0.f, 0.f });
        Object fill = followerActions.getObjectAt("items", 0);
        fill.clearArray("sources");
        Object source = context.createObject("DataSourceReference");
        source.setPrimitive("channelTypes", Primitive(kBase));
        source.setPrimitive("opacity", Primitive(1.0f));
        reference = context.createObject("DataReference");
        reference.setPrimitive("source", Primitive(Qvx::PaintData::DataWeakRefBase(anchor.uid())));
        source.setObject("reference", reference);
        fill.appendObject("sources", source);

        ASSERT_NE(integrateForRenders(quad.scene.get(), quad.collision.get()), nullptr);
        integration->processChanges();
        ASSERT_TRUE(frameEnds());

        Qvx::K7AppState::resetInstance();
        Qvx::K7AppState::instance()->setDocument(document);
        Qvx::K7AppState::instance()->setEditedStack(stack);
        controller = std::make_unique<Qvx::DataController>(nullptr);
        controller->setUndoStack(undo());
        panel = std::make_unique<Qvx::LayersStackView>();
        Qvx::connectSlotsByName(panel.get(), controller.get());
        panel->setData(layers);
        panel->resize(400, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    void TearDown() override
    {
        // The clipboard may hold copies of this document's layers.
        if (QApplication::clipboard()->ownsClipboard())
            QApplication::clipboard()->clear();
        panel.reset();
        controller.reset();
        Qvx::K7AppState::resetInstance();
        Qvx::RenderService::instance().setDelegate(nullptr);
        integration.reset(); // before the scene it paints on
        quad.reset();
        RealEngineFixture::TearDown();
    }

    QUndoStack* undo() const { return Qvx::K7AppState::instance()->undoStack(); }
    // Edit > Undo until nothing is left to undo.
    void undoAll() const
    {
        const std::unique_ptr<QAction> undoAction(undo()->createUndoAction(nullptr));
        while (undo()->canUndo())
            undoAction->trigger();
    }
    uint64_t documentHash() const { return document.hash({ QStringLiteral("*/GUIcollapsedState") }, 1); }

    // The follower's content in the base colour, rendered once the engine took the document's changes.
    QImage followerRender()
    {
        integration->processChanges();
        if (!frameEnds())
            return QImage();
        Qvx::RenderDesc desc;
        desc.uid = follower.getObject("actions").uid();
        desc.resolutionLog2 = { { kLog2Size, kLog2Size } };
        desc.channel = int32_t(kBase);
        desc.renderOptions.kind = 1;
        const Qvx::RenderSurfaceList got = ViewsTest::RenderedLayerPreviews::render({ desc });
        return got.size() == 1 && got[0] ? ViewsTest::RenderedLayerPreviews::imageOf(*got[0]) : QImage();
    }

    // The layer labelled "Anchored" anywhere in the stack, folders included; null when there is none or several.
    Object anchoredLayer() const
    {
        std::vector<Object> found;
        std::function<void(const Object&)> visit = [&](const Object& list) {
            for (auto range = list.objects("items"); range.first != range.second; ++range.first) {
                const Object item = *range.first;
                if (item.getByteArray("label") == "Anchored")
                    found.push_back(item);
                if (item.is<Qvx::PaintData::DataLayerGroup>())
                    visit(item.getObject("subStack"));
            }
        };
        visit(layers);
        return found.size() == 1 ? found.front() : Object();
    }

    QAction* action(const char* text) const
    {
        panel->layerActions()->refresh();
        for (QAction* candidate : panel->layerActions()->actions(Qvx::LayerActions::Generic))
            if (candidate->text() == QLatin1String(text))
                return candidate->isEnabled() ? candidate : nullptr;
        return nullptr;
    }
    bool trigger(const char* text) const
    {
        QAction* found = action(text);
        if (found)
            found->trigger();
        return found != nullptr;
    }

    // The panel's drag of the selection dropped onto the middle of the folder's row, as the display sends it.
    bool dropOnFolder()
    {
        Qvx::LayerView* row = panel->layerWidget(folder);
        Qvx::ListWidget* frame = nullptr;
        for (QWidget* up = row; up && !frame; up = up->parentWidget())
            frame = qobject_cast<Qvx::ListWidget*>(up);
        if (!frame || !frame->selectionZone)
            return false;
        Qvx::DragAndDropWidget* zone = frame->selectionZone;
        std::unique_ptr<Qvx::ObjectMimeData> dragged(panel->makeDragData());
        const QPoint at(zone->width() / 2, zone->height() / 2);
        QDragEnterEvent enter(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &move);
        QDropEvent drop(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &drop);
        return drop.isAccepted();
    }

    QuadScene quad;
    std::unique_ptr<Qvx::DataController> controller;
    std::unique_ptr<Qvx::LayersStackView> panel;
    Object layers, anchored, anchor, folder, follower, reference;
};

struct Gesture
{
    const char* name;
    QStringList steps; // the undo steps it makes, oldest first
};

TEST_F(AnchorLinksRenderTest, AFollowerKeepsItsAnchorThroughMoveGroupAndCutPaste)
{
    const QImage before = followerRender();
    ASSERT_FALSE(before.isNull());
    const QRgb centre = before.pixel(128, 128);
    ASSERT_NEAR(qRed(centre), 204, 2) << "the follower shows the rust under the anchor: " << std::hex << centre;
    ASSERT_NEAR(qGreen(centre), 77, 2);
    ASSERT_NEAR(qBlue(centre), 26, 2);
    const uint64_t original = documentHash();

    const Gesture gestures[] = {
        { "drop onto the folder", { QStringLiteral("Move layer(s)") } },
        { "Group layer(s)", { QStringLiteral("Group layer(s)") } },
        { "Cut layer(s), then Paste layer(s) above the folder",
            { QStringLiteral("Cut layer(s)"), QStringLiteral("Copy layer(s)") } },
    };
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        undo()->clear();
        panel->select(std::vector<Object> { anchored }, 0);
        switch (&gesture - gestures) {
        case 0:
            ASSERT_TRUE(dropOnFolder());
            break;
        case 1:
            ASSERT_TRUE(trigger("Group layer(s)"));
            break;
        default:
            // The display's clipboard is shared with other test programs: the paste read our cut only when this
            // process still owns the clipboard after it; otherwise the whole gesture is undone and made again.
            for (int attempt = 1;; ++attempt) {
                ASSERT_TRUE(trigger("Cut layer(s)"));
                panel->select(std::vector<Object> { folder }, 0);
                ASSERT_TRUE(trigger("Paste layer(s)"));
                if (QApplication::clipboard()->ownsClipboard() || attempt >= 10)
                    break;
                undoAll();
                panel->select(std::vector<Object> { anchored }, 0);
            }
            break;
        }
        QStringList steps;
        for (int i = 0; i < undo()->count(); ++i)
            steps << undo()->text(i);
        EXPECT_EQ(steps, gesture.steps);

        const Object moved = anchoredLayer();
        ASSERT_TRUE(moved.isValid());
        EXPECT_NE(moved.uid(), anchored.uid()) << "a copy with new uids";
        const Object movedAnchor = moved.getObject("actions").getObjectAt("items", 1);
        ASSERT_TRUE(movedAnchor.is<Qvx::PaintData::DataActionAnchor>());
        EXPECT_EQ(reference.getPrimitive("source").weakRefValue().uid, movedAnchor.uid());
        EXPECT_EQ(reference.getByteArray("sourceLabel"), "");
        const QImage after = followerRender();
        ASSERT_FALSE(after.isNull());
        EXPECT_EQ(after, before) << "the follower renders as before";

        undoAll();
        EXPECT_EQ(documentHash(), original) << "Edit > Undo gives the document back";
        EXPECT_EQ(reference.getPrimitive("source").weakRefValue().uid, anchor.uid());
    }
}

} // namespace
