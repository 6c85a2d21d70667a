// The procedural effect panel of a filter in the first layer of the application's document, with filters that the
// material engine's authoring tool packs (checked by 7-Zip and xmllint) and the effect's controller on the project's
// undo stack: a table of the match kinds of chosen filters against what is logged and requested, the clear as one
// step of every removal, and the channel selector hidden for an effect in a mask.

#include "views/src/EffectProceduralView.h"

#include "AppDocument.h"
#include "TavrelShelf.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/Struct.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/ProceduralChannelMapping.h"
#include "datautils/tests/NamedResources.h"
#include "dataviews/src/DataEffectController.h"
#include "engines/materialengine/tests/AuthoredPackage.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resourcesview/src/DropZoneWidget.h"
#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/OutputDesc.h"
#include "views/src/ResourceDropZone.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

namespace ViewsTest {
namespace {

// The three filters as graphs of the material engine, written into packages by its authoring tool: a generic
// one ("input" to "output"), a material one (a base colour input to a base colour output) and one with a generic
// input but a base colour output.
struct Filter
{
    const char* name;
    const char* input;
    const char* output;
};
const Filter kFilters[]
    = { { "blur", "input", "output" }, { "rust", "in_color", "basecolor" }, { "broken", "input", "basecolor" } };

class EffectProceduralViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // "in_color" and "basecolor" feed the stack's base colour channel.
        Qvx::ProceduralChannelMapping::Hooks hooks;
        hooks.inputChannelType = [](const TavrelAir::InputDescBase& input, const Object&) {
            return std::string(input.identifier.c_str()) == "in_color" ? 1u : 0u;
        };
        hooks.outputChannelType = [](const TavrelAir::OutputDesc& output, const Object&) {
            return std::string(output.identifier.c_str()) == "basecolor" ? 1u : 0u;
        };
        Qvx::ProceduralChannelMapping::setHooks(hooks);
        ASSERT_TRUE(dir.isValid());
        // The packages are read through the folder's archive.
        folder
            = std::make_unique<Qvx::FileSystemArchive>(QUrl::fromLocalFile(dir.path()), Qvx::AbstractArchive::ReadOnly);
        ASSERT_TRUE(folder->mount());
        filters = registry.createContext(QStringLiteral("filters"), nullptr);
        for (const Filter& filter : kFilters)
            ASSERT_NO_FATAL_FAILURE(author(filter));
        previousLookup = Qvx::resourceLookup();
        Qvx::setResourceLookup(&lookup);
        effectController.setUndoStack(undo());
    }
    void TearDown() override
    {
        view.reset();
        Qvx::setResourceLookup(previousLookup);
        Qvx::ProceduralChannelMapping::setHooks({});
        AppDocument::TearDown();
    }
    void open(Object stackActions, bool inMask)
    {
        effect = Qvx::createProceduralFilter(doc.context, inMask);
        stackActions.appendObject("items", effect);
        state->setEditionTarget(effect);
        view = std::make_unique<Qvx::EffectProceduralView>();
        Qvx::connectSlotsByName(view.get(), &effectController);
        view->setData(effect);
    }
    Qvx::ResourceDropZone* zone() const { return view->findChild<Qvx::ResourceDropZone*>(QStringLiteral("effect")); }
    QString zoneText() const { return zone()->findChild<Qvx::DropZoneWidget*>()->text(); }
    QWidget* channels() const { return view->findChild<QWidget*>(QStringLiteral("channels")); }
    // Writes the filter's package with the authoring tool, has 7-Zip test it and xmllint read its description,
    // and opens it.
    void author(const Filter& filter)
    {
        const QString name = QLatin1String(filter.name);
        const QString package = dir.filePath(name + QStringLiteral(".tvar"));
        ASSERT_EQ(TavrelEngine::test::authorPackage(QStringLiteral(LIMNEX_TVAR_AUTHOR), dir.path(), name,
                      QStringLiteral("tavrel-graph 1\npackage %1\ngraph %1/%1\ninput 1 5 %2 0\nnode picture image 1\n"
                                     "output 2 %3 image picture\n")
                          .arg(name, QLatin1String(filter.input), QLatin1String(filter.output))
                          .toUtf8()),
            QString());
        packages.emplace_back(Qvx::ResourceTavrelPackage::createFromUrl(name, QUrl::fromLocalFile(package), filters));
        ASSERT_TRUE(packages.back()) << logLines().join('\n').toStdString();
        const std::vector<Qvx::LockedRef<Qvx::ResourceTavrel>> graphs = packages.back()->graphs();
        ASSERT_EQ(graphs.size(), 1u);
        Qvx::ResourceTavrel* made = graphs.front().get();
        graphsByName[filter.name] = made;
        lookup.resources[made->resourceUrl().absolute().toString()] = made;
    }
    Qvx::ResourceTavrel* named(const char* label) { return graphsByName[label]; }
    Object maskActions()
    {
        Object mask = doc.context.createObject("DataStackActions");
        doc.layer(0).setObject("maskActions", mask);
        return mask;
    }

    Qvx::DataEffectController effectController { nullptr };
    QTemporaryDir dir;
    std::unique_ptr<Qvx::FileSystemArchive> folder;
    Qvx::ResourcesManager_ registry;
    Qvx::ResourceContext* filters = nullptr;
    std::vector<Qvx::Owner<Qvx::ResourceTavrelPackage>> packages;
    std::map<std::string, Qvx::ResourceTavrel*> graphsByName;
    UrlLookup lookup;
    const Qvx::IResourceLookup* previousLookup = nullptr;
    Object effect;
    std::unique_ptr<Qvx::EffectProceduralView> view;
};

TEST_F(EffectProceduralViews, EachMatchKindIsLoggedOrSetAsItsOwnStep)
{
    struct Case
    {
        const char* filter;
        bool inMask;
        const char* step; // the last undo step; empty: none
        const char* logged; // empty: nothing logged
        bool hasFilter;
    };
    const Case cases[] = {
        { "blur", false, "Set effect", "", true },
        { "rust", false, "Set effect", "", true },
        { "broken", false, "Clear effect",
            "Effect Procedural View Effect selected can't be used as an effect because:\n"
            "generic input is defined and output doesn't match",
            false },
        { "blur", true, "Set effect", "", true },
        { "rust", true, "Clear effect",
            "Effect Procedural View Material effect selected is not compatible with this content.", false },
    };
    for (const Case& c : cases) {
        open(c.inMask ? maskActions() : doc.layer(0).getObject("actions"), c.inMask);
        EXPECT_EQ(zoneText(), QStringLiteral("No filter selected"));
        // Every case starts from a filter in place, so a refusal shows what it takes away.
        emit zone()->resourceSelected(named("blur"));
        ASSERT_TRUE(effect.getObject("procedural").isValid());
        logLines();
        const int before = undo()->index();
        emit zone()->resourceSelected(named(c.filter));
        const QStringList lines = logLines();
        ASSERT_EQ(undo()->index(), before + 1) << c.filter;
        EXPECT_EQ(undo()->text(before), QLatin1String(c.step)) << c.filter;
        if (*c.logged) {
            EXPECT_TRUE(lines.contains(QLatin1String(c.logged))) << lines.join('\n').toStdString();
        }
        EXPECT_EQ(effect.getObject("procedural").isValid(), c.hasFilter) << c.filter;
        if (c.hasFilter) {
            EXPECT_EQ(zoneText(), named(c.filter)->label());
        }
        EXPECT_EQ(channels()->isVisibleTo(view.get()), !c.inMask) << "channels are hidden in masks";
    }
}

TEST_F(EffectProceduralViews, AClearRemovesEveryInputAndTheProceduralInOneStep)
{
    open(doc.layer(0).getObject("actions"), false);
    emit zone()->resourceSelected(named("blur"));
    ASSERT_TRUE(effect.getObject("procedural").isValid());
    ASSERT_GE(effect.arraySize("inputs"), 1u);
    const uint64_t withFilter = doc.document.hash({}, 1);
    // Two more bindings, as a graph with three inputs would have.
    for (int i = 0; i < 2; ++i)
        effect.appendStruct("inputs", effect.getStructAt("inputs", 0).clone());
    const uint64_t before = doc.document.hash({}, 1);
    EXPECT_NE(before, withFilter);
    const int steps = undo()->index();
    emit zone()->clearRequested();
    ASSERT_EQ(undo()->index(), steps + 1);
    EXPECT_EQ(undo()->text(steps), QStringLiteral("Clear effect"));
    EXPECT_EQ(effect.arraySize("inputs"), 0u);
    EXPECT_FALSE(effect.getObject("procedural").isValid());
    EXPECT_EQ(zoneText(), QStringLiteral("No filter selected"));
    undoByAction();
    EXPECT_EQ(doc.document.hash({}, 1), before);
    EXPECT_EQ(zoneText(), named("blur")->label());

    DataUtilsTest::NamedResources others;
    Qvx::Owner<Qvx::ResourceImage> photo = Qvx::ResourceImage::create(
        QStringLiteral("maps/photo.png"), QUrl(QStringLiteral("/photo.png")), others.shelf, "v1");
    logLines();
    emit zone()->resourceSelected(photo.get());
    EXPECT_TRUE(logLines().contains(QStringLiteral("Effect Procedural View Effect selected is not a tavrel file")));
    EXPECT_EQ(undo()->index(), steps) << "the filter stays";
    named("blur")->setOutdated(true);
    view->reloadData();
    EXPECT_EQ(zoneText(), named("blur")->label() + QStringLiteral(" (Outdated)"));
}

} // namespace
} // namespace ViewsTest
