// The physics page of a paint tool's physics emitter, over the application's document: a script switch as one
// "Emitter changed" step keeping the shared attributes' values, new ones at their defaults in identifier order,
// undone by "Edit > Undo"; the same script asking nothing; the time step's drag; the zones' texts; and the
// attribute descriptions of the tweaks panel. Particle scripts are named resources the test's hooks describe.

#include "views/src/PhysicsParametersView.h"

#include "AppDocument.h"
#include "SliderGestures.h"
#include "TavrelShelf.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/TweakDesc.h"
#include "datautils/tests/NamedResources.h"
#include "k7widgets/src/Slider.h"
#include "resourcesview/src/DropZoneWidget.h"
#include "views/src/ResourceDropZone.h"

namespace ViewsTest {
namespace {

using Qvx::ParticleAttribute;

// Checks the physics panel by picking scripts in its zones and moving its slider, then reading the
// result from the emitter object, the zone texts and the undo stack. The fixture keeps the
// attributes of two scripts in a map, and the installed hooks and url lookup answer from it and
// from the two named resources. The view must therefore be built after both are installed and go
// before they are taken away. The helper here makes one attribute with a range of 0 to 10, whose
// flags say how much of that range counts.
ParticleAttribute attribute(const char* name, float value, int rangeFlags = 0)
{
    return { QLatin1String(name), 0, Primitive(value), rangeFlags, Primitive(0.f), Primitive(10.f) };
}

class PhysicsParametersViews : public AppDocument
{
protected:
    void SetUp() override
    {
        // The base goes first, since the steps below use its document and its fill.
        AppDocument::SetUp();
        first = resources.add(QStringLiteral("particles/first"), QStringLiteral("First"));
        second = resources.add(QStringLiteral("particles/second"), QStringLiteral("Second"));
        // The scripts share b and c with different defaults (2 and 20, 3 and 30), so a kept value
        // can't be mistaken for a fresh default. The second lists its attributes out of identifier
        // order, which makes the sorting visible.
        attributes[first] = { attribute("a", 1.f), attribute("b", 2.f), attribute("c", 3.f, 3) };
        attributes[second] = { attribute("d", 4.f, 1), attribute("c", 30.f), attribute("b", 20.f),
            { QStringLiteral("e"), 8, Primitive(), 0, Primitive(), Primitive() } };
        // Urls are keyed in their absolute string form, the same form the receiver's url is
        // written in below.
        for (Qvx::AbstractResource* script : { first, second })
            lookup.resources[script->resourceUrl().absolute().toString()] = script;
        // Read before the replacement, as TearDown has to put this one back.
        previousLookup = Qvx::resourceLookup();
        Qvx::setResourceLookup(&lookup);
        Qvx::ResourceReplacementHooks hooks;
        // A resource counts as a particle script when it has an entry in the map. Both lambdas
        // capture the fixture, so they must not stay installed after it.
        hooks.isParticleEffect = [this](const Qvx::AbstractResource* r) { return attributes.contains(r); };
        hooks.particleAttributes = [this](Qvx::AbstractResource* r) { return attributes.value(r); };
        Qvx::setResourceReplacementHooks(hooks);

        emitter = doc.context.createObject("DataEmitterPhysics");
        Object tool = doc.context.createObject("DataActionPaint");
        tool.setObject("brush", Qvx::createBrush(doc.context));
        // The emitter hangs from the brush of a paint tool placed beside the fill, so the edits
        // act on an object inside the document.
        tool.getObject("brush").setObject("stampsEmitter", emitter);
        fill.parent().appendObject("items", tool);
        view = std::make_unique<Qvx::PhysicsParametersView>();
        pair(view.get());
    }
    void TearDown() override
    {
        // The view goes first, while the hooks, the lookup and the document are still there. Empty
        // hooks then drop the lambdas that point to this fixture.
        view.reset();
        Qvx::setResourceReplacementHooks({});
        Qvx::setResourceLookup(previousLookup);
        AppDocument::TearDown();
    }

    Qvx::ResourceDropZone* zone(const char* name) const
    {
        return view->findChild<Qvx::ResourceDropZone*>(QLatin1String(name));
    }
    // The zone's text is that of the drop widget nested in it; the name must be that of a zone the
    // view has.
    QString zoneText(const char* name) const { return zone(name)->findChild<Qvx::DropZoneWidget*>()->text(); }
    // Identifier and value of each emitter tweak, in order.
    QStringList tweaks() const
    {
        QStringList out;
        for (size_t i = 0; i < emitter.arraySize("tweaksEmitter"); ++i) {
            const Object tweak = emitter.getObjectAt("tweaksEmitter", int32_t(i));
            // Whole values print without decimals, so 5.f under "b" gives "b=5".
            out << QStringLiteral("%1=%2")
                       .arg(QString::fromStdString(tweak.getByteArray("identifier")))
                       .arg(double(tweak.getPrimitive("value").floatValue()));
        }
        return out;
    }

    DataUtilsTest::NamedResources resources;
    Qvx::AbstractResource* first = nullptr;
    Qvx::AbstractResource* second = nullptr;
    QMap<const Qvx::AbstractResource*, std::vector<ParticleAttribute>> attributes;
    UrlLookup lookup;
    const Qvx::IResourceLookup* previousLookup = nullptr;
    Object emitter;
    std::unique_ptr<Qvx::PhysicsParametersView> view;
};

TEST_F(PhysicsParametersViews, ASwitchOfScriptKeepsTheSharedValuesInOneStep)
{
    view->setData(emitter);
    EXPECT_EQ(zoneText("emitter"), QStringLiteral("No emitter set"));
    EXPECT_EQ(zoneText("receiver"), QStringLiteral("No receiver set"));

    // The zone's signal stands for a finished pick, with no drag needed.
    emit zone("emitter")->resourceSelected(first);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Emitter changed"));
    EXPECT_EQ(tweaks(), (QStringList { "a=1", "b=2", "c=3" })) << "every attribute at its default";
    EXPECT_EQ(zoneText("emitter"), QStringLiteral("First"));
    const std::string firstUrl = emitter.getByteArray("urlEmitter");

    // Written straight to the object, so it adds no undo step. Index 1 is b, and its 5 differs
    // from both defaults, 2 and 20.
    emitter.getObjectAt("tweaksEmitter", 1).setPrimitive("value", Primitive(5.f));
    emit zone("emitter")->resourceSelected(first);
    EXPECT_EQ(undo()->count(), 1) << "the same script asks nothing";

    emit zone("emitter")->resourceSelected(second);
    ASSERT_EQ(undo()->count(), 2);
    EXPECT_EQ(undo()->text(1), QStringLiteral("Emitter changed"));
    // b keeps the edited 5 and c keeps 3 rather than 30, while d comes in with 4. a goes because
    // the second script lacks it, and e, which has no value, gets no tweak.
    EXPECT_EQ(tweaks(), (QStringList { "b=5", "c=3", "d=4" })) << "kept values, the new one at its default, sorted";
    EXPECT_EQ(zoneText("emitter"), QStringLiteral("Second"));

    undoByAction();
    EXPECT_EQ(emitter.getByteArray("urlEmitter"), firstUrl);
    // The undo brings back the values from just before the switch, so b is 5 and not its default
    // 2, and a returns.
    EXPECT_EQ(tweaks(), (QStringList { "a=1", "b=5", "c=3" }));
    EXPECT_EQ(zoneText("emitter"), QStringLiteral("First"));

    second->setOutdated(true);
    // The zone follows a direct write to the member, without another setData.
    emitter.setPrimitive("urlReceiver", Primitive(second->resourceUrl().absolute().toString().toStdString()));
    EXPECT_EQ(zoneText("receiver"), QStringLiteral("Second (Outdated)"));
}

TEST_F(PhysicsParametersViews, TheTimeStepDragIsOneStepAndARefreshAsksNothing)
{
    // Set before setData, so the slider's first load already has a value to show and must not
    // write it back.
    emitter.setPrimitive("deltaTime", Primitive(0.01f));
    view->setData(emitter);
    view->resize(500, 600);
    view->show();
    // The drag needs a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto* dt = view->findChild<Qvx::Slider*>(QStringLiteral("dt_slider"));
    ASSERT_NE(dt, nullptr);
    // 0.01f is not exactly 0.01 as a double, hence the tolerance.
    EXPECT_NEAR(dt->value(), 0.01, 1e-6);
    EXPECT_EQ(undo()->count(), 0);
    dragSlider(dt);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_NEAR(emitter.getPrimitive("deltaTime").floatValue(), dt->value(), 1e-6);
    // Shows that the drag moved the value; the comparison above would also hold if slider and
    // member had both stayed put.
    EXPECT_GT(emitter.getPrimitive("deltaTime").floatValue(), 0.01f);
    undoByAction();
    EXPECT_FLOAT_EQ(emitter.getPrimitive("deltaTime").floatValue(), 0.01f);
}

// A row per attribute of the second script: described or not, and its editor kind; then a full range's values.
TEST_F(PhysicsParametersViews, DescriptionsGiveASliderOnlyForAFullRange)
{
    Qvx::PhysicsTweaksDelegate delegate(second);
    // One tweak serves for every lookup: only its identifier changes, and the delegate finds the
    // attribute by it.
    Object probe = doc.context.createObject("DataTweakFloat");
    struct Case
    {
        const char* name;
        bool described;
        Qvx::TweakDesc::Widget widget;
    };
    // b has range flags 0, d has 1, e has neither value nor range, and zz is no attribute of the
    // script.
    for (const Case& c : { Case { "b", true, Qvx::TweakDesc::NoWidget }, Case { "d", true, Qvx::TweakDesc::NoWidget },
             Case { "e", true, Qvx::TweakDesc::NoWidget }, Case { "zz", false, Qvx::TweakDesc::NoWidget } }) {
        probe.setPrimitive("identifier", Primitive(std::string(c.name)));
        const Qvx::TweakDescPtr desc = delegate.findTweakValue(probe);
        ASSERT_EQ(bool(desc), c.described) << c.name;
        // An unknown identifier gives a null description, so its widget column is never compared.
        if (!desc)
            continue;
        EXPECT_EQ(desc->widget, c.widget) << c.name;
        EXPECT_EQ(desc->options().value("label").toString(), QLatin1String(c.name));
    }
    // The first script's c carries flags 3, the one case here that earns a slider; its options
    // take the default 3 and the maximum 10 from the attribute.
    Qvx::PhysicsTweaksDelegate firstDelegate(first);
    probe.setPrimitive("identifier", Primitive(std::string("c")));
    const Qvx::TweakDescPtr full = firstDelegate.findTweakValue(probe);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->widget, Qvx::TweakDesc::Slider);
    EXPECT_FLOAT_EQ(full->options().value("defaultValue").toFloat(), 3.f);
    EXPECT_FLOAT_EQ(full->options().value("max").toFloat(), 10.f);
    probe.setPrimitive("identifier", Primitive(std::string("e")));
    // The default of e is an empty primitive, so the option is absent rather than 0.
    EXPECT_FALSE(delegate.findTweakValue(probe)->options().value("defaultValue").isValid()) << "a kind without type";
}

} // namespace
} // namespace ViewsTest
