// The source selector on the resource views' drop zone over the application's document: what it shows for each
// kind of source, the sources a picked resource or anchor becomes (emitted as the picker emits them), its own
// watching of a reference (the channel mapping ignored), and the gestures of its advanced button: the colour
// space of a bitmap as one undo step, and the jump to a referenced anchor that keeps the anchor lit while the
// menu is open.

#include "views/src/SourceSelector.h"

#include "AppDocument.h"
#include "TavrelShelf.h"
#include "data/src/Struct.h"
#include "paintdata/src/DataSources.h"
#include "datautils/src/LayerLabels.h"
#include "datautils/src/ReferenceHoverScope.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/tests/NamedResources.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceUrl.h"
#include "resourcesview/src/DropZonePlugin.h"
#include "resourcesview/src/DropZoneWidget.h"
#include "toolpreset/src/ResourcePreset.h"
#include "widgets/src/ColorSpaceSelector.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace ViewsTest {
namespace {

using Qvx::SourceSelector;

// Drives a SourceSelector over the test document and checks what its drop zone shows and emits. In
// the display tests, sources go into `fill` and then to setData, and the zone's text, icon and
// buttons are read back. The picking tests run the other way: they emit the zone's signals and
// read the sources carried by sourcesSelected. Tests that open the menu or hover must show the
// selector first and wait until its window is exposed. All of them share one anchor, whose hover
// property tells whether it is lit.
class SourceSelectors : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // Maps the "style:" prefix to the root of the compiled-in resources, so that icon paths
        // such as style:views/icons/anchor.svg resolve. It comes before the selector is built, so
        // icons loaded in its constructor can be found too.
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        anchor = doc.context.createObject("DataActionAnchor");
        anchor.setPrimitive("label", Primitive(std::string("Dirt")));
        actions().appendObject("items", anchor);
        selector = std::make_unique<SourceSelector>();
        pair(selector.get());
    }
    void TearDown() override
    {
        // The selector goes before the base fixture is torn down, so it never outlives the
        // document it is paired with.
        selector.reset();
        AppDocument::TearDown();
    }

    Object actions() const { return doc.layers.getObjectAt("items", 0).getObject("actions"); }
    Qvx::DropZoneWidget* zone() const { return selector->findChild<Qvx::DropZoneWidget*>(); }
    // Reads the button's own hidden flag, which does not depend on the window being shown; several
    // tests never show the selector.
    bool shown(const char* button) const { return !zone()->findChild<QToolButton*>(QLatin1String(button))->isHidden(); }
    // QIcon has no comparison of its contents, so both icons are rendered at the same size and
    // compared as images, pixel by pixel.
    static QImage image(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }
    static QImage image(const char* path) { return image(QIcon(QString::fromLatin1(path))); }

    // A reference to the anchor fed to the fill, with the anchor's label saved.
    Object referenceSource()
    {
        Object source = Qvx::createReferenceSource(doc.context, anchor);
        // This copy of the label lives in the reference, apart from the anchor's own label. It is
        // the text that remains once the anchor is gone.
        source.getObject("reference").setPrimitive("sourceLabel", Primitive(std::string("Dirt")));
        fill.appendObject("sources", source);
        return source;
    }
    // Only the URL is set. The colour space stays at its default, which the undo test reads as its
    // starting value.
    Object bitmapSource(const std::string& url)
    {
        Object source = doc.context.createObject("DataSourceBitmap");
        Object bitmap = doc.context.createObject("DataBitmap");
        bitmap.setPrimitive("urlToBitmapRes", Primitive(url));
        source.setObject("bitmap", bitmap);
        fill.appendObject("sources", source);
        return source;
    }
    // Opens the advanced menu by a click on its button and runs `inMenu` on the open menu.
    void clickAdvanced(const std::function<void(QMenu*)>& inMenu)
    {
        bool ran = false;
        // Queued before the click because the click does not return while the menu is open; the
        // timer fires inside the menu's own event loop. Queued after it, the callback could not
        // reach the open menu.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failed assertion returns from this lambda only, which leaves `ran` false for the
            // check after the click.
            ASSERT_TRUE(menu);
            ran = true;
            inMenu(menu);
            // Lets the click return when the callback left the menu open. That includes a failed
            // assertion inside `inMenu`, which returns from the callback alone and still reaches
            // this line.
            if (menu->isVisible())
                menu->close();
        });
        QTest::mouseClick(zone()->findChild<QToolButton*>(QStringLiteral("advanced")), Qt::LeftButton);
        ASSERT_TRUE(ran);
    }
    // The count is a property of the anchor object itself, so it can be read without asking the
    // selector. The tests expect 1 while the anchor is lit and 0 otherwise.
    int hoverCount() const { return anchor.property(Qvx::ReferenceHoverScope::propertyName()).toInt(); }

    Object anchor;
    std::unique_ptr<SourceSelector> selector;
};

// One row of the display table. `make` is a function so that each source is created and added to
// the document just before it is shown, not while the table is built.
struct DisplayCase
{
    const char* name;
    std::function<Object()> make;
    QString text;
    bool clearable;
    bool advanced;
};

TEST_F(SourceSelectors, EachKindOfSourceShowsItsTextAndButtons)
{
    const QString alias = QStringLiteral("resourcealias://project/dirt.png");
    // The first part comes from the same label function the application has, so the test fixes
    // only the " not found" ending.
    const QString aliasText = Qvx::resourceUrlLabel(Qvx::ResourceUrl::fromString(alias, nullptr)) + " not found";
    const std::vector<DisplayCase> cases {
        { "nothing", [] { return Object(); }, "No Resource Selected", false, false },
        { "uniform",
            [this] {
                Object source = doc.context.createObject("DataSourceUniform");
                fill.appendObject("sources", source);
                return source;
            },
            "uniform color", false, false },
        { "jitter: no uniform and no URL",
            [this] {
                Object source = doc.context.createObject("DataSourceUniformJitter");
                fill.appendObject("sources", source);
                return source;
            },
            "", false, false },
        { "bitmap of an unresolved alias",
            [&] { return bitmapSource(alias.toStdString()); }, aliasText, true, true },
        { "reference", [this] { return referenceSource(); }, "Dirt", true, true },
    };
    // Created once, ahead of the loop, so the count below covers all the rows together.
    QSignalSpy macros(selector.get(), &Qvx::AbstractDataView::startMacro);
    for (const DisplayCase& row : cases) {
        // One selector serves every row, so old text must be replaced as well: the jitter row has
        // to go from "uniform color" to an empty text.
        selector->setData(row.make());
        EXPECT_TRUE(selector->isEnabled()) << row.name;
        EXPECT_EQ(zone()->text(), row.text) << row.name;
        EXPECT_EQ(zone()->toolTip(), row.text) << row.name;
        EXPECT_EQ(shown("clear"), row.clearable) << row.name;
        EXPECT_EQ(shown("advanced"), row.advanced) << row.name;
    }
    // Relies on the reference being the last row of the table, as the zone still shows it.
    EXPECT_EQ(image(zone()->icon()), image("style:views/icons/anchor.svg"));
    EXPECT_EQ(macros.count(), 0) << "showing requests nothing";
    EXPECT_EQ(undo()->count(), 0);

    // Until now the tooltip followed the text; one set explicitly takes its place.
    selector->setToolTip(QStringLiteral("Base color source"));
    EXPECT_EQ(zone()->toolTip(), QStringLiteral("Base color source"));
    selector->setTitle(QStringLiteral("Base color"));
    EXPECT_EQ(zone()->title(), QStringLiteral("Base color"));
    EXPECT_EQ(zone()->iconSize(), QSize(32, 32));
}

TEST_F(SourceSelectors, AReferenceOfADeletedAnchorIsBrokenAndFollowsItsOwnMembersButNotTheMapping)
{
    const Object source = referenceSource();
    Object reference = source.getObject("reference");
    selector->setData(source);
    ASSERT_EQ(zone()->text(), QStringLiteral("Dirt"));

    // The anchor itself is not watched: a renamed anchor shows at the next refresh the reference causes.
    anchor.setPrimitive("label", Primitive(std::string("Rust")));
    Qvx::Struct binding = doc.context.createStruct("DataReferenceBinding");
    binding.setPrimitive("source", Primitive(Qvx::PaintData::EnumBase(0x1)));
    binding.setPrimitive("output", Primitive(Qvx::PaintData::EnumBase(0x2)));
    reference.appendStruct("bindings", binding);
    // The anchor is already named "Rust" at this point, so a refresh caused by the new binding
    // would show that. The old text is the proof that none took place.
    EXPECT_EQ(zone()->text(), QStringLiteral("Dirt")) << "a mapping edit does not refresh";
    reference.setPrimitive("sourceLabel", Primitive(std::string("Rust")));
    EXPECT_EQ(zone()->text(), QStringLiteral("Rust"));

    // As a deletion would, which the undo history outlives.
    actions().removeAt("items", size_t(actions().indexOfObject("items", anchor)));
    // The `anchor` handle still refers to the object, which now belongs to no stack. The test
    // requests this refresh itself because the removal changes the stack, not a member of the
    // reference.
    selector->reloadData();
    // The name comes from the label saved in the reference, followed by the suffix.
    EXPECT_EQ(zone()->text(), QStringLiteral("Rust (Broken reference)"));
    EXPECT_EQ(image(zone()->icon()), image("style:views/icons/anchor_broken.svg"));
    EXPECT_TRUE(shown("clear"));
    EXPECT_FALSE(shown("advanced")) << "no colour space and no anchor";
    // No reload follows: the change of the member has to refresh the zone. With an empty label the
    // suffix stands alone, without a leading space.
    reference.setPrimitive("sourceLabel", Primitive(std::string()));
    EXPECT_EQ(zone()->text(), QStringLiteral("(Broken reference)"));

    Object mask = doc.context.createObject("DataStackActions");
    // The other anchor sits in a layer's actions, this one in a layer's maskActions. That place in
    // the document is what selects the mask icon.
    doc.layers.getObjectAt("items", 1).setObject("maskActions", mask);
    Object masked = doc.context.createObject("DataActionAnchor");
    mask.appendObject("items", masked);
    Object maskReference = Qvx::createReferenceSource(doc.context, masked);
    fill.appendObject("sources", maskReference);
    selector->setData(maskReference);
    EXPECT_EQ(image(zone()->icon()), image("style:views/icons/anchor_mask.svg")) << "an anchor of a mask";

    QSignalSpy cleared(selector.get(), &SourceSelector::clearRequested);
    QTest::mouseClick(zone()->findChild<QToolButton*>(QStringLiteral("clear")), Qt::LeftButton);
    EXPECT_EQ(cleared.count(), 1);
}

TEST_F(SourceSelectors, APickedAnchorIsOneNewReferenceWhoseModeIsTheSelectorsSwapped)
{
    selector->setAnchorsTool(fill);
    EXPECT_NE(zone()->plugin()->anchors(), nullptr);
    // Each selector mode is paired with the number expected in the source's `mode`. The pairs are
    // spelled out because the two numberings differ, so a cast from one to the other would give
    // wrong modes.
    const std::vector<std::pair<SourceSelector::SelectorMode, int>> modes {
        { SourceSelector::UNKNOWN_MODE, 0 },
        { SourceSelector::SINGLE_CHANNEL, 2 },
        { SourceSelector::MATERIAL, 1 },
    };
    for (const auto& [mode, sourceMode] : modes) {
        selector->setMode(mode);
        // A new spy for each mode keeps the count at 1 and makes the first entry the emission of
        // this pass.
        QSignalSpy selected(selector.get(), &SourceSelector::sourcesSelected);
        // Qt signals are public functions, so the test can raise the zone's signal without opening
        // a picker.
        emit zone()->anchorSelected(anchor);
        ASSERT_EQ(selected.count(), 1);
        const auto sources = selected.at(0).at(0).value<QList<Object>>();
        ASSERT_EQ(sources.size(), 1);
        const Object& source = sources.front();
        EXPECT_TRUE(source.is<Qvx::PaintData::DataSourceReference>());
        EXPECT_EQ(source.getObject("reference").getObject("source"), anchor);
        EXPECT_EQ(source.getIntValue("mode"), sourceMode) << int(mode);
        // Whoever receives the signal decides where the source goes. The selector changes nothing
        // in the document, which is why the undo stack is still empty after the loop.
        EXPECT_TRUE(source.parent().isNull()) << "not inserted anywhere";
        EXPECT_EQ(source.context(), &doc.context);
    }
    EXPECT_EQ(undo()->count(), 0);
    // An empty object takes the anchors away from the drop zone again.
    selector->setAnchorsTool(Object());
    EXPECT_EQ(zone()->plugin()->anchors(), nullptr);
}

TEST_F(SourceSelectors, APickedImageOrGraphBecomesASourceAndAnyOtherResourceIsRefused)
{
    DataUtilsTest::NamedResources resources;
    Qvx::Owner<Qvx::ResourceImage> photo = Qvx::ResourceImage::create(
        QStringLiteral("maps/photo.png"), QUrl(QStringLiteral("/photo.png")), resources.shelf, "v1");
    ASSERT_TRUE(photo);
    TavrelShelf shelf;
    // A fatal failure inside a helper only returns from that helper; the macro makes it end this
    // test as well.
    ASSERT_NO_FATAL_FAILURE(shelf.open(R"xml(<?xml version="1.0" encoding="UTF-8"?>
<tvsdescription asmuid="7">
  <graphs count="1">
    <graph pkgurl="pkg://plain" label="Plain">
      <outputs>
        <output uid="9" identifier="basecolor" type="5" format="0" width="256" height="256"/>
      </outputs>
      <inputs/>
    </graph>
  </graphs>
</tvsdescription>
)xml"));
    // Guards the access to graphs[0] below.
    ASSERT_EQ(shelf.graphs.size(), 1u);

    selector->setMode(SourceSelector::SINGLE_CHANNEL);
    QSignalSpy selected(selector.get(), &SourceSelector::sourcesSelected);
    emit zone()->resourceSelected(photo.get());
    ASSERT_EQ(selected.count(), 1);
    // value(0) gives a default Object for an empty list, so a missing source fails the type check
    // instead of reading out of range.
    Object source = selected.at(0).at(0).value<QList<Object>>().value(0);
    EXPECT_TRUE(source.is<Qvx::PaintData::DataSourceBitmap>());
    // The bitmap refers to the image by its resource URL, not by the file path it was created
    // from.
    EXPECT_EQ(source.getObject("bitmap").getByteArray("urlToBitmapRes"), photo->resourceUrl().toStdString());

    emit zone()->resourceSelected(shelf.graphs[0]);
    // The same spy goes on collecting, so the graph's emission is entry 1. The refused resource
    // further down must leave the count at 2.
    ASSERT_EQ(selected.count(), 2);
    source = selected.at(1).at(0).value<QList<Object>>().value(0);
    EXPECT_TRUE(source.is<Qvx::PaintData::DataSourceProcedural>());
    EXPECT_EQ(source.getIntValue("mode"), 2);
    EXPECT_TRUE(source.parent().isNull());

    Qvx::AbstractResource* other = resources.add(QStringLiteral("notes"));
    emit zone()->resourceSelected(other);
    EXPECT_EQ(selected.count(), 2) << "nothing for a resource of another kind";
    EXPECT_TRUE(logLines().contains(QStringLiteral("Source Selector Could not create source from the resource notes")))
        << logLines().join('\n').toStdString();
}

TEST_F(SourceSelectors, AMaterialPresetGivesParentlessCopiesOfItsSourcesWithTheirModes)
{
    Qvx::registerToolPresetClasses();
    DataUtilsTest::NamedResources resources;
    Object tool = doc.context.createObject("DataActionPaint");
    Object reference = Qvx::createReferenceSource(doc.context, anchor);
    Object procedural = doc.context.createObject("DataSourceProcedural");
    procedural.setPrimitive("mode", Primitive(Qvx::PaintData::EnumBase(1)));
    Object uniform = doc.context.createObject("DataSourceUniform");
    // Their order here is the order expected of the results: reference, procedural, uniform.
    for (const Object& source : { reference, procedural, uniform })
        tool.appendObject("sourceColor", source);
    Qvx::ResourcePreset several(QStringLiteral("several"), tool, Qvx::MaterialPreset, resources.shelf);

    // Three sources are asked for in material mode. The reference has no mode set and gets 2,
    // since a source among several stands for one channel; the procedural keeps its own 1.
    const QList<Object> sources
        = SourceSelector::createSourcesFromResource(&several, &doc.context, SourceSelector::MATERIAL);
    ASSERT_EQ(sources.size(), 3);
    EXPECT_TRUE(sources[0].is<Qvx::PaintData::DataSourceReference>());
    EXPECT_EQ(sources[0].getIntValue("mode"), 2) << "an unset mode among several sources";
    EXPECT_EQ(sources[1].getIntValue("mode"), 1) << "a set mode is kept";
    EXPECT_TRUE(sources[2].is<Qvx::PaintData::DataSourceUniform>());
    for (const Object& source : sources) {
        // The originals stay inside `tool`, so a source without a parent has to be a copy. Handing
        // out the originals would tie the document to the preset's own objects.
        EXPECT_TRUE(source.parent().isNull()) << "free to be added anywhere";
        EXPECT_EQ(source.context(), &doc.context);
    }

    // The same kind of unset reference, but alone in its preset: it gets 1 where it got 2 among
    // three.
    Object single = doc.context.createObject("DataActionPaint");
    single.appendObject("sourceColor", Qvx::createReferenceSource(doc.context, anchor));
    Qvx::ResourcePreset one(QStringLiteral("one"), single, Qvx::MaterialPreset, resources.shelf);
    const QList<Object> alone = SourceSelector::createSourcesFromResource(&one, &doc.context, SourceSelector::MATERIAL);
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(alone[0].getIntValue("mode"), 1) << "one source is the material";

    // Wraps the very object that just gave one source, but as a tool preset. The empty result
    // shows that the preset's type decides, not its content.
    Qvx::ResourcePreset whole(QStringLiteral("whole"), single, Qvx::ToolPreset, resources.shelf);
    EXPECT_TRUE(SourceSelector::createSourcesFromResource(&whole, &doc.context, SourceSelector::MATERIAL).isEmpty());
    EXPECT_TRUE(logLines().contains(QStringLiteral("Source Selector Could not create source from the resource whole")));
}

TEST_F(SourceSelectors, TheColourSpaceOfABitmapIsOneUndoStepOfTheAdvancedMenu)
{
    const Object source = bitmapSource("resource://shelf/photo.png");
    const Object bitmap = source.getObject("bitmap");
    // Read before the menu is opened, as both the choice of another entry and the check after the
    // undo are measured against it.
    const int before = bitmap.getPrimitive("colorSpace").enumValue().value;
    selector->setData(source);
    // The popup and the click need a window on screen, so the test waits for it to be exposed
    // before going on.
    selector->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(selector.get()));
    ASSERT_TRUE(shown("advanced"));

    clickAdvanced([&](QMenu* menu) {
        const QList<Qvx::ColorSpaceSelector*> choices = menu->findChildren<Qvx::ColorSpaceSelector*>();
        ASSERT_EQ(choices.size(), 1);
        auto* button = choices[0]->findChild<QToolButton*>();
        QAction* other = nullptr;
        // Picks an entry that differs from the current value; without a break, the last match
        // wins. An entry without data would read as 0 through toInt, so isValid is needed to keep
        // it out.
        for (QAction* action : button->menu()->actions())
            if (!action->isSeparator() && action->data().toInt() != before && action->data().isValid())
                other = action;
        ASSERT_NE(other, nullptr);
        // Emits the signal the button gives for a chosen entry, which avoids opening a second
        // popup inside the first.
        emit button->triggered(other);
    });
    const int after = bitmap.getPrimitive("colorSpace").enumValue().value;
    EXPECT_NE(after, before);
    // The change must arrive as a single step, so that one undo restores the colour space
    // completely.
    ASSERT_EQ(undo()->count(), 1);
    std::unique_ptr<QAction> undoAction(undo()->createUndoAction(nullptr));
    undoAction->trigger();
    EXPECT_EQ(bitmap.getPrimitive("colorSpace").enumValue().value, before);
}

TEST_F(SourceSelectors, HoveringAReferenceLightsItsAnchorAndTheMenuJumpsToItOnceClosed)
{
    selector->setData(referenceSource());
    selector->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(selector.get()));
    QTest::mouseMove(zone(), zone()->rect().center());
    // Hover events are delivered through the event loop, so the count is polled for up to two
    // seconds instead of being read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hoverCount() == 1; }, 2000));
    // 40 pixels beyond the bottom right corner in both directions is outside the zone, so the
    // hover has to end.
    QTest::mouseMove(zone(), zone()->rect().bottomRight() + QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hoverCount() == 0; }, 2000));
    QTest::mouseMove(zone(), zone()->rect().bottomRight() + QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hoverCount() == 0; }, 2000));

    // The button is clicked where the pointer is not: the menu lights the anchor by itself.
    int litInMenu = 0;
    // The count was 0 before the click, so a 1 read inside the callback can only come from the
    // menu. It is copied out because the lighting is gone once the menu closes.
    clickAdvanced([&](QMenu* menu) {
        litInMenu = hoverCount();
        // A reference has no colour space to offer, which leaves the jump as the single entry.
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Jump to the anchor point"));
        // Making the entry active and pressing Return triggers it as a user at the keyboard would,
        // and that closes the menu too.
        menu->setActiveAction(menu->actions()[0]);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_EQ(litInMenu, 1);
    EXPECT_EQ(hoverCount(), 0) << "the scope ends with the menu";
    EXPECT_NE(state->editionTarget(), anchor) << "the jump waits until the menu's call is over";
    // The jump is deferred, so it needs the event loop to run. The edition target is still another
    // one right after the click and becomes the anchor during this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->editionTarget() == anchor; }, 2000));
    EXPECT_EQ(state->editedAction(), anchor);
    // Jumping only moves the edition target and leaves no undo step.
    EXPECT_EQ(undo()->count(), 0);
}

} // namespace
} // namespace ViewsTest
