// The procedural effect panel of a filter in the first layer of the application's document, with filters of a
// package of its own and the effect's controller on the project's undo stack: a table of the match kinds of
// chosen filters against what is logged and requested, the clear as one step of every removal, and the channel
// selector hidden for an effect in a mask.

#include "views/src/EffectProceduralView.h"

#include "AppDocument.h"
#include "TavrelShelf.h"
#include "data/src/Struct.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/ProceduralChannelMapping.h"
#include "datautils/tests/NamedResources.h"
#include "dataviews/src/DataEffectController.h"
#include "resources/src/ResourceImage.h"
#include "resourcesview/src/DropZoneWidget.h"
#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/OutputDesc.h"
#include "views/src/ResourceDropZone.h"

namespace ViewsTest {
namespace {

std::string graph(const char* name, const char* inputs, const char* outputs)
{
    return std::string("<graph pkgurl=\"pkg://") + name + "\" label=\"" + name + "\"><outputs>" + outputs
        + "</outputs><inputs>" + inputs + "</inputs></graph>";
}
std::string image(const char* element, const char* identifier, int uid, const char* channel)
{
    const std::string tag = element;
    std::string text = "<" + tag + " type=\"5\" identifier=\"" + identifier + "\" uid=\"" + std::to_string(uid)
        + "\" format=\"0\" width=\"256\" height=\"256\">";
    if (channel)
        text += "<" + tag + "gui><channels><channel names=\"" + channel + "\"/></channels></" + tag + "gui>";
    return text + "</" + tag + ">";
}

const std::string kPackage
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tvsdescription asmuid=\"7\"><graphs count=\"3\">"
    + graph("blur", image("input", "input", 1, nullptr).c_str(), image("output", "output", 2, nullptr).c_str())
    + graph("rust", image("input", "in_color", 3, "baseColor").c_str(),
        image("output", "out_color", 4, "baseColor").c_str())
    + graph("broken", image("input", "input", 5, nullptr).c_str(), image("output", "out_color", 6, "baseColor").c_str())
    + "</graphs></tvsdescription>";

class EffectProceduralViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // A graph's input or output feeds the stack when its first channel name is "baseColor".
        Qvx::ProceduralChannelMapping::Hooks hooks;
        hooks.inputChannelType = [](const TavrelAir::InputDescBase& input, const Object&) {
            return std::string(input.defaultChannelName().c_str()) == "baseColor" ? 1u : 0u;
        };
        hooks.outputChannelType = [](const TavrelAir::OutputDesc& output, const Object&) {
            return std::string(output.defaultChannelName().c_str()) == "baseColor" ? 1u : 0u;
        };
        Qvx::ProceduralChannelMapping::setHooks(hooks);
        ASSERT_NO_FATAL_FAILURE(shelf.open(kPackage));
        ASSERT_EQ(shelf.graphs.size(), 3u);
        for (Qvx::ResourceTavrel* made : shelf.graphs)
            lookup.resources[made->resourceUrl().absolute().toString()] = made;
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
    Qvx::ResourceTavrel* named(const char* label) const
    {
        for (Qvx::ResourceTavrel* made : shelf.graphs)
            if (made->label() == QLatin1String(label))
                return made;
        return nullptr;
    }
    Object maskActions()
    {
        Object mask = doc.context.createObject("DataStackActions");
        doc.layer(0).setObject("maskActions", mask);
        return mask;
    }

    Qvx::DataEffectController effectController { nullptr };
    TavrelShelf shelf;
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
            EXPECT_EQ(zoneText(), QLatin1String(c.filter));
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
    EXPECT_EQ(zoneText(), QStringLiteral("blur"));

    DataUtilsTest::NamedResources others;
    Qvx::Owner<Qvx::ResourceImage> photo = Qvx::ResourceImage::create(
        QStringLiteral("maps/photo.png"), QUrl(QStringLiteral("/photo.png")), others.shelf, "v1");
    logLines();
    emit zone()->resourceSelected(photo.get());
    EXPECT_TRUE(logLines().contains(QStringLiteral("Effect Procedural View Effect selected is not a tavrel file")));
    EXPECT_EQ(undo()->index(), steps) << "the filter stays";
    named("blur")->setOutdated(true);
    view->reloadData();
    EXPECT_EQ(zoneText(), QStringLiteral("blur (Outdated)"));
}

} // namespace
} // namespace ViewsTest
