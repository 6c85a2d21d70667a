// The tool panel over the application's document (its edited stack has the channels "color" and "height"): the
// pages each kind of brush shows, in bookmark order, with a stroke or a physics emitter; the material page's
// title in and out of a mask; the bookmarks' no-resource state; and a page's gesture as the panel's own request,
// one undo step that "Edit > Undo" reverses.

#include "views/src/ToolView.h"

#include "AppDocument.h"
#include "FakePanels.h"
#include "SliderGestures.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/SourceBuilders.h"
#include "k7widgets/src/BookmarkTabs.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"
#include "views/src/BrushParametersView.h"
#include "views/src/PhysicsParametersView.h"
#include "views/src/SourcesView.h"

#include <QLabel>
#include <QLayout>
#include <QMap>

namespace ViewsTest {
namespace {

// Holds one panel paired with the application's document for a whole test. The tools are made per
// test and stay outside the layer stack unless the test appends them.
class ToolViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        view = std::make_unique<Qvx::ToolView>();
        pair(view.get());
    }
    void TearDown() override
    {
        // The panel goes first, while the document it was paired with still exists.
        view.reset();
        AppDocument::TearDown();
    }

    // Builds a paint action of the given class with a fresh brush. Only the physics case replaces
    // the brush's emitter; otherwise the brush keeps what createBrush gave it.
    Object tool(const char* className, bool physics)
    {
        Object made = doc.context.createObject(className);
        Qvx::initializePaintAction(made);
        made.setObject("brush", Qvx::createBrush(doc.context));
        if (physics)
            made.getObject("brush").setObject("stampsEmitter", doc.context.createObject("DataEmitterPhysics"));
        return made;
    }
    // Finds a bookmark through its preview label, whose parent is the button. Gives null when the
    // page has no such label.
    QWidget* bookmark(const QString& page) const
    {
        auto* preview = view->findChild<QLabel*>(QStringLiteral("preview_") + page);
        return preview ? preview->parentWidget() : nullptr;
    }
    // The map is keyed by each button's place in the layout, so its values come out in row order
    // whatever the order of the names tried. "material" is tried last, yet is listed second
    // because its button follows the brush's. isVisibleTo is used because the panel itself may not
    // be shown, in which case isVisible would be false for each button.
    QStringList shownPages() const
    {
        // In the order of the bookmark row.
        QMap<int, QString> shown;
        for (const char* page : { "brush", "alpha", "physics", "stencil", "projection", "material" }) {
            QWidget* button = bookmark(QLatin1String(page));
            if (button && button->isVisibleTo(button->parentWidget()) && button->parentWidget()->layout())
                shown.insert(button->parentWidget()->layout()->indexOf(button), QLatin1String(page));
        }
        return shown.values();
    }
    // Climbs from the sources view to its parent and takes the first group title found below it.
    // It needs both to exist, as neither pointer is checked.
    QString materialTitle() const
    {
        return view->findChild<Qvx::SourcesView*>()->parentWidget()->findChild<Qvx::GroupTitle*>()->title();
    }

    // A member, so it is in place before SetUp creates the panel, and it is destroyed after the
    // panel.
    InstalledFakePanels fakes;
    std::unique_ptr<Qvx::ToolView> view;
};

// A row per brush kind and emitter: the bookmarks shown, in order.
TEST_F(ToolViews, EachBrushShowsItsPagesInBookmarkOrder)
{
    struct Case
    {
        const char* className;
        bool physics;
        QStringList pages;
    };
    // The class decides between "stencil" and "projection", the latter for DataActionPaintProj
    // alone. The emitter only adds "physics", placed after "alpha".
    const Case cases[] = {
        { "DataActionPaint", false, { "brush", "material", "alpha", "stencil" } },
        { "DataActionEraser", false, { "brush", "material", "alpha", "stencil" } },
        { "DataActionSmudge", false, { "brush", "material", "alpha", "stencil" } },
        { "DataActionClone", false, { "brush", "material", "alpha", "stencil" } },
        { "DataActionPaintProj", false, { "brush", "material", "alpha", "projection" } },
        { "DataActionPaint", true, { "brush", "material", "alpha", "physics", "stencil" } },
        { "DataActionEraser", true, { "brush", "material", "alpha", "physics", "stencil" } },
        { "DataActionSmudge", true, { "brush", "material", "alpha", "physics", "stencil" } },
        { "DataActionClone", true, { "brush", "material", "alpha", "physics", "stencil" } },
        { "DataActionPaintProj", true, { "brush", "material", "alpha", "physics", "projection" } },
    };
    // The starting row matches no case of the table: both "stencil" and "projection" are shown,
    // and "material" is not.
    EXPECT_EQ(shownPages(), (QStringList { "brush", "alpha", "stencil", "projection" })) << "before any tool";
    for (const Case& c : cases) {
        const Object shown = tool(c.className, c.physics);
        // One panel goes through the whole table, so pages left from the previous tool must be
        // hidden as well. Going from the fifth case to the sixth, "projection" has to go while
        // "physics" and "stencil" appear.
        view->setData(shown);
        EXPECT_EQ(shownPages(), c.pages) << c.className << (c.physics ? " with physics" : "");
        auto* physics = view->findChild<Qvx::PhysicsParametersView*>();
        // The physics page is given the brush's own emitter, or a null object when the brush
        // paints strokes.
        EXPECT_EQ(physics->data(), c.physics ? shown.getObject("brush").getObject("stampsEmitter") : Object());
    }
    EXPECT_EQ(undo()->count(), 0) << "refreshes request nothing";

    // The last case left "physics" and "projection" shown. Removing the tool hides them along with
    // "material" and brings "stencil" back, which differs from the starting row by the missing
    // "projection".
    view->setData(Object());
    EXPECT_EQ(shownPages(), (QStringList { "brush", "alpha", "stencil" })) << "a removed tool";
}

TEST_F(ToolViews, TheMaterialPageIsGrayscaleInAMaskAndBookmarksTellAMissingSource)
{
    Object paint = tool("DataActionPaint", false);
    // Empties the array from the front, however many transparency sources the initialization put
    // in.
    while (paint.arraySize("sourceTransparent") > 0)
        paint.removeAt("sourceTransparent", 0);
    doc.layer(0).getObject("actions").appendObject("items", paint);
    view->setData(paint);
    EXPECT_EQ(materialTitle(), QStringLiteral("Material"));
    EXPECT_FALSE(bookmark(QStringLiteral("alpha"))->property("previewable").toBool()) << "no transparency source";

    Object mask = doc.context.createObject("DataStackActions");
    // What makes the second tool a mask tool is its place: its stack is the layer's maskActions,
    // while the first tool sits in the layer's ordinary actions. Both have the same class.
    doc.layer(1).setObject("maskActions", mask);
    Object inMask = tool("DataActionPaint", false);
    mask.appendObject("items", inMask);
    state->setEditionTarget(inMask);
    view->setData(inMask);
    EXPECT_EQ(materialTitle(), QStringLiteral("Grayscale"));
    // Going back to the first tool checks that the grayscale title does not stick.
    state->setEditionTarget(paint);
    view->setData(paint);
    EXPECT_EQ(materialTitle(), QStringLiteral("Material"));
}

TEST_F(ToolViews, APagesDragIsOneStepOfThePanel)
{
    Object paint = tool("DataActionPaint", false);
    doc.layer(0).getObject("actions").appendObject("items", paint);
    view->setData(paint);
    // The drag uses the mouse, so the panel needs a real size and an exposed window before the
    // slider can be hit.
    view->resize(400, 900);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto* brush = view->findChild<Qvx::BrushParametersView*>();
    Qvx::Slider* size = brush->findChild<Qvx::Slider*>(QStringLiteral("size"));
    ASSERT_NE(size, nullptr);
    const float before = paint.getObject("brush").getPrimitive("brushSize").floatValue();
    dragSlider(size);
    // A drag changes the value several times on its way, but must end as a single undo step. How
    // far the slider went is left open: the size only has to differ.
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_NE(paint.getObject("brush").getPrimitive("brushSize").floatValue(), before);
    undoByAction();
    // Exact float equality is right here, because undo puts the former value back instead of
    // computing it again.
    EXPECT_EQ(paint.getObject("brush").getPrimitive("brushSize").floatValue(), before);
}

} // namespace
} // namespace ViewsTest
