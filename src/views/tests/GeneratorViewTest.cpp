// The generator panel of a fill tagged as generator, over the application's document (its edited stack has the
// channels "color" and "height") and a real graph package: the zone's caption, the chosen package as the only
// source in one "Set generator" step that "Edit > Undo" reverses, "Clear generator", and a refused resource.

#include "views/src/GeneratorView.h"

#include "AppDocument.h"
#include "FakePanels.h"
#include "TavrelShelf.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/tests/NamedResources.h"
#include "paintdata/src/DataSources.h"
#include "resources/src/ResourceImage.h"
#include "resourcesview/src/DropZoneWidget.h"
#include "views/src/PrimitiveView.h"
#include "views/src/ProceduralView.h"
#include "views/src/ResourceDropZone.h"

#include <QTest>
#include <QToolButton>

namespace ViewsTest {
namespace {

// The order of the graphs matters: the tests pick shelf.graphs[0] and expect the caption "Clouds".
// That graph has a single output, which is what leads to the all-channels mask checked below,
// while "Bricks" has two. A graph added here also changes the count that SetUp asserts.
const char* const kPackage = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<tvsdescription asmuid="7">
  <graphs count="2">
    <graph pkgurl="pkg://clouds" label="Clouds">
      <outputs>
        <output uid="1" identifier="basecolor" type="5" format="0" width="256" height="256"/>
      </outputs>
      <inputs/>
    </graph>
    <graph pkgurl="pkg://bricks" label="Bricks">
      <outputs>
        <output uid="2" identifier="basecolor" type="5" format="0" width="256" height="256"/>
        <output uid="3" identifier="height" type="5" format="0" width="256" height="256"/>
      </outputs>
      <inputs/>
    </graph>
  </graphs>
</tvsdescription>
)xml";

class GeneratorViews : public AppDocument
{
protected:
    // The lookup is filled and installed before the view exists, so the view never sees the
    // previous one. ASSERT_NO_FATAL_FAILURE is needed because a fatal failure inside shelf.open()
    // returns from that helper alone, and SetUp would carry on without graphs.
    void SetUp() override
    {
        AppDocument::SetUp();
        ASSERT_NO_FATAL_FAILURE(shelf.open(kPackage));
        ASSERT_EQ(shelf.graphs.size(), 2u);
        for (Qvx::ResourceTavrel* graph : shelf.graphs)
            lookup.resources[graph->resourceUrl().absolute().toString()] = graph;
        previousLookup = Qvx::resourceLookup();
        Qvx::setResourceLookup(&lookup);
        // This writes straight to the fill and not through the panel's controller, so it leaves no
        // undo step; the tests count steps from 0.
        fill.setPrimitive("tags", Primitive(uint32_t(0x4)));
        view = std::make_unique<Qvx::GeneratorView>();
        pair(view.get());
    }
    // The view goes first, while the lookup and the document it works on are still there. The
    // global lookup is then put back, since it points at a member that dies with the fixture.
    void TearDown() override
    {
        view.reset();
        Qvx::setResourceLookup(previousLookup);
        AppDocument::TearDown();
    }

    Qvx::ResourceDropZone* zone() const { return view->findChild<Qvx::ResourceDropZone*>(QStringLiteral("generator")); }
    // What the user sees of the zone.
    Qvx::DropZoneWidget* shown() const { return zone()->findChild<Qvx::DropZoneWidget*>(); }
    QWidget* channels() const { return view->findChild<QWidget*>(QStringLiteral("channels")); }
    // Reads the object held by the nested procedural view, which lets a test compare what is
    // displayed with what the document stores.
    Object shownProcedural() const
    {
        return view->findChild<Qvx::ProceduralView*>(QStringLiteral("procedural"))->data();
    }
    // Appends directly to the document, so any number of sources still leaves the undo stack
    // empty.
    void addUniforms(int count)
    {
        for (int i = 0; i < count; ++i)
            fill.appendObject("sources", Qvx::createUniformSource(doc.context, 0.5f, 0.5f, 0.5f));
    }
    size_t sources() const { return fill.arraySize("sources"); }

    InstalledFakePanels fakes;
    TavrelShelf shelf;
    UrlLookup lookup;
    const Qvx::IResourceLookup* previousLookup = nullptr;
    std::unique_ptr<Qvx::GeneratorView> view;
};

// Runs one history forwards and back: a pick makes step 1, a channel click makes step 2, and two
// undos return to the three uniform sources.
TEST_F(GeneratorViews, ThePickedPackageReplacesTheSourcesInOneStepAndNamesTheZone)
{
    addUniforms(3);
    view->setData(fill);
    EXPECT_EQ(undo()->count(), 0) << "a refresh requests nothing";
    ASSERT_TRUE(zone() && shown());
    EXPECT_EQ(shown()->title(), QStringLiteral("Generator"));
    EXPECT_EQ(shown()->text(), QStringLiteral("No generator selected")) << "three sources are no generator";
    // The view is never shown here, so isVisible() would be false for every child. isVisibleTo()
    // tells whether the button would appear if its zone were shown.
    EXPECT_FALSE(shown()->findChild<QWidget*>(QStringLiteral("clear"))->isVisibleTo(shown()));
    EXPECT_FALSE(shownProcedural().isValid());
    EXPECT_FALSE(channels()->isHidden());

    // Emitting the zone's signal stands in for a user's pick. The slots run before emit returns,
    // so the undo stack can be checked on the next line.
    emit zone()->resourceSelected(shelf.graphs[0]);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Set generator"));
    ASSERT_EQ(sources(), 1u);
    const Object source = fill.getObjectAt("sources", 0);
    ASSERT_TRUE(source.is<Qvx::PaintData::DataSourceProcedural>());
    EXPECT_EQ(source.getIntegerMember("channelTypes"), 0xFFFFFFFFu) << "a single output feeds every channel";
    const Object procedural = source.getObject("procedural");
    EXPECT_EQ(procedural.getStructAt("outputs", 0).getPrimitive("channelTypes").uint32Value(), 0xFFFFFFFFu);
    EXPECT_EQ(shown()->text(), QStringLiteral("Clouds"));
    // The nested view must hold the very procedural that the new source owns in the document.
    EXPECT_EQ(shownProcedural(), procedural);

    // The channels row's requests are the panel's.
    fill.setPrimitive("channelTypes", Primitive(uint32_t(0x1)));
    // The button is found by its "channel" property, not by its caption or position. If none
    // carries 0x2, the pointer stays null and the assertion stops the test before the click.
    QToolButton* height = nullptr;
    for (auto* button : channels()->findChildren<QToolButton*>())
        if (button->property("channel").toUInt() == 0x2)
            height = button;
    ASSERT_NE(height, nullptr);
    QTest::mouseClick(height, Qt::LeftButton);
    ASSERT_EQ(undo()->count(), 2);
    // The fill started from 0x1 and the click added 0x2, giving 0x3; the channel already on is
    // kept.
    EXPECT_EQ(fill.getIntegerMember("channelTypes"), 0x3u);
    // Takes back the channel click alone, so that the next undo reaches the "Set generator" step.
    undoByAction();

    // The flag belongs to the resource, not the document, so no document change announces it.
    // Passing an empty object in between makes the second setData a real change of object, and the
    // caption is built anew.
    shelf.graphs[0]->setOutdated(true);
    view->setData(Object());
    view->setData(fill);
    EXPECT_EQ(shown()->text(), QStringLiteral("Clouds (Outdated)"));
    EXPECT_EQ(shown()->toolTip(), QStringLiteral("Clouds (Outdated)"));

    undoByAction();
    EXPECT_EQ(sources(), 3u);
    EXPECT_EQ(shown()->text(), QStringLiteral("No generator selected")) << "the panel follows the undo";
}

// The same pick as in a layer's content, but on a fill inside a mask: the new source must not get
// the mask 0xFFFFFFFF. The check rules out that one value and does not fix which value is there
// instead.
TEST_F(GeneratorViews, InAMaskTheChannelsRowIsHiddenAndTheMasksAreLeftAsMade)
{
    Object mask = doc.context.createObject("DataStackActions");
    doc.layer(0).setObject("maskActions", mask);
    Object maskFill = doc.append(mask, "items", "DataActionFill");
    maskFill.setPrimitive("tags", Primitive(uint32_t(0x4)));
    // The edition target moves to the mask's fill before the view is given it, so both refer to
    // the same action when the view refreshes.
    state->setEditionTarget(maskFill);
    view->setData(maskFill);
    EXPECT_TRUE(channels()->isHidden());
    emit zone()->resourceSelected(shelf.graphs[0]);
    ASSERT_EQ(maskFill.arraySize("sources"), 1u);
    EXPECT_NE(maskFill.getObjectAt("sources", 0).getIntegerMember("channelTypes"), 0xFFFFFFFFu);
}

// The refused pick comes first, so a count of 1 after the clear also proves that the refusal left
// no step behind.
TEST_F(GeneratorViews, ClearingRemovesEverySourceAndAResourceOfAnotherKindChangesNothing)
{
    addUniforms(2);
    view->setData(fill);
    // Declared before the image so that the shelf the image was created in outlives it.
    DataUtilsTest::NamedResources resources;
    Qvx::Owner<Qvx::ResourceImage> photo = Qvx::ResourceImage::create(
        QStringLiteral("maps/photo.png"), QUrl(QStringLiteral("/photo.png")), resources.shelf, "v1");
    ASSERT_TRUE(photo);
    emit zone()->resourceSelected(photo.get());
    EXPECT_EQ(undo()->count(), 0);
    EXPECT_EQ(sources(), 2u);
    EXPECT_TRUE(logLines().contains(QStringLiteral("Generator view Generator selected is not a tavrel file")))
        << logLines().join('\n').toStdString();

    emit zone()->clearRequested();
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Clear generator"));
    EXPECT_EQ(sources(), 0u);
    // One undo brings both sources back, which shows that the two removals were grouped into a
    // single step.
    undoByAction();
    EXPECT_EQ(sources(), 2u);
}

} // namespace
} // namespace ViewsTest
