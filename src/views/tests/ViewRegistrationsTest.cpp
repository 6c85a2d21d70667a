// The registrations made at start-up, seen through lookups of both registries; the fill predicate; and the
// views' icon bundle.

#include "views/src/ViewRegistrations.h"

#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "dataviews/src/DataViewFactory.h"
#include "dataviews/src/DefaultDataView.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "views/src/ActionFillView.h"
#include "views/src/EffectColorSelectionView.h"
#include "views/src/EffectCompareOpView.h"
#include "views/src/GeneratorView.h"
#include "views/src/GeometryDecalView.h"
#include "views/src/LayerInstanceView.h"
#include "views/src/MaterialParametersView.h"
#include "views/src/MonoChannelParametersView.h"
#include "views/src/PanelFactories.h"
#include "views/src/ToolBarBrushParametersView.h"
#include "views/src/ToolBarDecalParametersView.h"
#include "views/src/ToolView.h"
#include "views/src/TweaksView.h"
#include "views/src/ViewsResources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSvgRenderer>
#include <gtest/gtest.h>
#include <typeindex>

using namespace Qvx;

namespace {

// Registers the classes and views once for the suite, then gives each test a new DataContext to
// create its objects in. The registries are reached through shared instances, so what is
// registered here is seen by every test of the fixture.
class ViewRegistrations : public ::testing::Test
{
protected:
    // Runs once before the first test of this suite. ViewIcons is a suite of its own and does not
    // depend on it.
    static void SetUpTestSuite()
    {
        PaintData::registerPaintDataClasses();
        registerDataViews();
        registerToolBarViews();
    }
    // Builds a real fill through the context, so the tags are read from the object just as a
    // lookup or the predicate reads them. The value must stay a uint32_t for the Primitive to hold
    // that type.
    Object fill(uint32_t tags)
    {
        Object action = context.createObject("DataActionFill");
        action.setPrimitive("tags", Primitive(tags));
        return action;
    }
    DataContext context;
};

} // namespace

// A row per lookup: the registry, the class, the "tags" of a fill (object lookups), whether the lookup is by
// class alone, the force flag, and the view it gives. Rows grow as the panels' views are built.
TEST_F(ViewRegistrations, LookupsGiveTheRegisteredViewOrTheTreeEditor)
{
    struct Case
    {
        bool toolBar;
        const char* className;
        // Reaches the lookup only in "DataActionFill" rows that go by object. Other rows leave it
        // 0, and it has no effect there.
        uint32_t tags;
        bool byClass;
        bool forceDefault;
        std::type_index view;
    };
    const std::type_index tree = typeid(DefaultDataView);
    const std::type_index instances = typeid(LayerInstanceView);
    const std::type_index brushStrip = typeid(ToolBarBrushParametersView);
    const std::type_index fillPanel = typeid(ActionFillView);
    // The fill rows show what each kind of lookup can tell. Tags 4 and 5 (4 + 1) both give the
    // generator's view, while 0 and 2 give the fill panel. A lookup by class has no object whose
    // tags it could read, and there the fill gets the tree editor. The force flag gives the tree
    // even where a view is registered, as the two "DataLayerBase" rows show. The same class can
    // also differ by registry: "DataActionPaint" gives ToolView in one and the brush strip in the
    // other.
    const Case cases[] = {
        { false, "DataActionFill", 0, false, false, fillPanel },
        { false, "DataActionFill", 4, false, false, typeid(GeneratorView) },
        { false, "DataActionFill", 5, false, false, typeid(GeneratorView) },
        { false, "DataActionFill", 2, false, false, fillPanel },
        { false, "DataActionFill", 0, true, false, tree },
        { false, "DataActionFill", 0, false, true, tree },
        { false, "DataLayerInstance", 0, false, false, instances },
        { false, "DataLayerGroup", 0, false, false, instances },
        { false, "DataLayerColor", 0, false, false, instances },
        { false, "DataLayerBase", 0, true, false, instances },
        { false, "DataLayerBase", 0, true, true, tree },
        { false, "DataActionDecal", 0, false, false, typeid(GeometryDecalView) },
        { false, "DataActionFilterColorSelection", 0, false, false, typeid(EffectColorSelectionView) },
        { false, "DataActionFilterCompareOp", 0, false, false, typeid(EffectCompareOpView) },
        { false, "DataMaterial", 0, false, true, tree },
        { false, "DataActionSeparator", 0, false, false, tree },
        { true, "DataActionFill", 0, false, false, tree },
        { true, "DataActionClone", 0, false, false, brushStrip },
        { true, "DataActionPaint", 0, false, false, brushStrip },
        { true, "DataActionEraser", 0, true, false, brushStrip },
        { true, "DataActionPaintProj", 0, false, false, brushStrip },
        { true, "DataActionSmudge", 0, false, false, brushStrip },
        { true, "DataActionDecal", 0, false, false, typeid(ToolBarDecalParametersView) },
        { true, "DataActionDecal", 0, true, true, tree },
        { false, "DataActionPaint", 0, false, false, typeid(ToolView) },
        { false, "DataActionClone", 0, true, false, typeid(ToolView) },
        { false, "DataActionPaintProj", 0, false, false, typeid(ToolView) },
    };
    for (const Case& c : cases) {
        const DataViewFactory& factory = c.toolBar ? DataViewFactory::toolBarInstance() : DataViewFactory::instance();
        const DataClassType* type = DataTypeRegistry::instance().findClass(c.className);
        // Stops the whole test rather than the row, because a null type must not go on to the
        // lookup by class.
        ASSERT_NE(type, nullptr) << c.className;
        // A type_index has no default constructor, so it needs a starting value. Both branches
        // below overwrite it.
        std::type_index found = tree;
        if (c.byClass) {
            found = factory.viewTypeForClass(type, c.forceDefault);
        } else {
            // The std::string makes this a comparison of text; two const char pointers would
            // compare addresses.
            Object object
                = std::string(c.className) == "DataActionFill" ? fill(c.tags) : context.createObject(c.className);
            found = factory.viewTypeFor(object, c.forceDefault);
        }
        EXPECT_EQ(found, c.view) << c.className << (c.toolBar ? " (tool bar)" : "") << " tags " << c.tags;
    }
}

// Checks the makers before and after installation. The first expectation needs a PanelFactories
// with no tweaks maker installed, so the test resets the shared instance once it has made its
// views.
TEST_F(ViewRegistrations, StartUpInstallsTheTweaksPanelAsTheProceduralViewsMaker)
{
    EXPECT_EQ(PanelFactories::instance().makeTweaksView(nullptr, true), nullptr);
    installPanelFactories();
    // The unique_ptrs own the results, as the views are made with a null parent and nothing else
    // would delete them.
    std::unique_ptr<ITweaksView> made(PanelFactories::instance().makeTweaksView(nullptr, false));
    std::unique_ptr<AbstractDataView> grey(PanelFactories::instance().makeMonoChannelParametersView(nullptr));
    std::unique_ptr<AbstractDataView> material(PanelFactories::instance().makeMaterialParametersView(nullptr));
    // Comes after all three views are made and before they are checked. The views are separate
    // objects, so they stay valid for the casts below.
    PanelFactories::instance().reset();
    EXPECT_NE(dynamic_cast<TweaksView*>(made.get()), nullptr);
    EXPECT_NE(dynamic_cast<MonoChannelParametersView*>(grey.get()), nullptr);
    EXPECT_NE(dynamic_cast<MaterialParametersView*>(material.get()), nullptr);
}

TEST_F(ViewRegistrations, TheFillPredicateTellsAFillFromAGenerator)
{
    struct Case
    {
        uint32_t tags;
        ToolPresenter::ToolType type;
        bool expected;
    };
    // Each kind is asked about both ways, so a predicate that always said yes would fail. Tags 5
    // must match Generator and not Fill, which shows that the extra 1 does not turn a generator
    // back into a fill; tags 2 still count as a fill.
    const Case cases[] = {
        { 0, ToolPresenter::Fill, true },
        { 0, ToolPresenter::Generator, false },
        { 4, ToolPresenter::Generator, true },
        { 5, ToolPresenter::Generator, true },
        { 5, ToolPresenter::Fill, false },
        { 2, ToolPresenter::Fill, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasToolType(fill(c.tags), c.type), c.expected) << c.tags << " " << c.type;
    EXPECT_TRUE(hasToolType(context.createObject("DataActionClone"), ToolPresenter::Clone));
    // An empty Object is accepted as InvalidTool, so callers may ask about a missing action.
    EXPECT_TRUE(hasToolType(Object(), ToolPresenter::InvalidTool));
}

TEST(ViewIcons, TheBundleHoldsTheTwentyTwoIconsAsValidSvg)
{
    // Must come before the listing below, which reads the icons from the resource tree.
    initViewsResources();
    // Makes "style:views/icons/alpha.svg" resolve to ":/views/icons/alpha.svg". The setting is
    // global to the process.
    QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
    const QStringList names = { "no_pressure", "material", "picker", "pressure", "effects_generator", "effects_anchor",
        "effects_tavrel", "stroke", "icon_cross_red", "alpha", "stencil", "effects_levels", "effects_comparemask",
        "effects_fill", "anchor_mask", "anchor_broken", "effects_paint", "grayscale", "projection", "physics", "anchor",
        "effects_colorselection" };
    QStringList bundled;
    // The iterator promises no order, hence the sorting of both lists. Comparing whole lists
    // catches an extra icon as well as a missing one.
    for (QDirIterator it(QStringLiteral(":/views/icons")); it.hasNext();)
        bundled << QFileInfo(it.next()).completeBaseName();
    bundled.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(bundled, expected);

    const QString folder = QStringLiteral(LIMNEX_VIEWS_ICONS_DIR);
    for (const QString& name : names) {
        QFile file(QStringLiteral("style:views/icons/%1.svg").arg(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(QSvgRenderer(file.readAll()).isValid()) << name.toStdString();
        // Checked by a reader of our own choosing too.
        QProcess lint;
        // Reads the file in the source folder, not the bundled copy. The tool xmllint must be on
        // the PATH; with --noout it prints only errors, and exit code 0 means the file parsed.
        lint.start(QStringLiteral("xmllint"), { QStringLiteral("--noout"), folder + "/" + name + ".svg" });
        // False when the program could not start as well as after 30 seconds, so a machine without
        // xmllint fails here and not at the exit code.
        ASSERT_TRUE(lint.waitForFinished(30000)) << name.toStdString();
        EXPECT_EQ(lint.exitCode(), 0) << name.toStdString() << lint.readAllStandardError().toStdString();
    }
}
