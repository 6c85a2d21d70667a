// The procedural tweaks delegate over a real graph package: the descriptions of each kind of input, the inputs
// that get none, the angle converters, visibility read against the procedural's tweaks with one tweakUpdated per
// flip, a logged unreadable expression, and the procedural view driving the delegate start-up installs after an
// undoable edit of a tweak another input's expression reads.

#include "views/src/TavrelTweaksDelegate.h"

#include "AppDocument.h"
#include "FakePanels.h"
#include "TavrelShelf.h"
#include "data/src/DataValueMetaTypes.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/EnumComboBox.h"
#include "tavrelair/src/GraphDesc.h"
#include "views/src/ProceduralView.h"
#include "views/src/TavrelAttributesView.h"
#include "views/src/ViewRegistrations.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTextEdit>

namespace ViewsTest {
namespace {

using Qvx::TweakDesc;
using Qvx::PaintData::Float3;

std::string graphsDescription()
{
    // The text begins right after the parenthesis because an XML declaration must be the very
    // first thing in a document. "knobs" has an input for each case the tests look at; "plain" has
    // the awkward ones: a cycle count without "stampIndex", an unreadable author address and a
    // zero in its size. Inside the attributes &amp;&amp; is read as && and &quot; as a quote.
    return R"xml(<?xml version="1.0" encoding="UTF-8"?>
<tvsdescription asmuid="7">
  <graphs count="2">
    <graph pkgurl="pkg://knobs" label="Knobs" description="Turned knobs" category="Metal/Parts" keywords="knob,brass"
           author="Ada" authorurl="https://example.org/ada" physicalSize="100,100,5">
      <guigroups><guigroup identifier="g1" label="Shape"/></guigroups>
      <outputs><output uid="1" identifier="basecolor" type="5" format="0" width="64" height="64"/></outputs>
      <inputs>
        <input type="4" identifier="mode" uid="2" default="1">
          <inputgui label="Mode" widget="combobox" group="g1" description="How it is cut">
            <guicombobox><guicomboboxitem text="Round" value="1"/><guicomboboxitem text="Square" value="2"/></guicombobox>
          </inputgui>
        </input>
        <input type="0" identifier="radius" uid="3" default="0.5">
          <inputgui label="Radius" widget="slider" visibleif="input.mode == 1 &amp;&amp; !input.flag">
            <guislider min="0" max="2"/>
          </inputgui>
        </input>
        <input type="4" identifier="flag" uid="4" default="0"><inputgui label="Flag" widget="togglebutton"/></input>
        <input type="0" identifier="turn" uid="5" default="0.25">
          <inputgui label="Turn" widget="angle"><guiangle min="0" max="1"/></inputgui>
        </input>
        <input type="2" identifier="tint" uid="6" default="0.1,0.2,0.3">
          <inputgui label="Tint" widget="color" visibleif="input[&quot;tint&quot;].w > 0">
            <guicolor min="0,0,0" max="1,1,1" label0="Red" label1="Green" label2="Blue"/>
          </inputgui>
        </input>
        <input type="9" identifier="cells" uid="7" default="1,2,3"><inputgui label="Cells" widget="slider"><guislider min="0,0,0" max="8,8,8"/></inputgui></input>
        <input type="6" identifier="caption" uid="8" default="oak"/>
        <input type="5" identifier="photo" uid="9"/>
        <input type="4" identifier="$randomseed" uid="10" default="0"/>
        <input type="0" identifier="$time" uid="11"/>
        <input type="1" identifier="$outputsize" uid="12"/>
        <input type="4" identifier="stampIndex" uid="13"/>
        <input type="4" identifier="stampCycleCount" uid="14" default="4"/>
      </inputs>
    </graph>
    <graph pkgurl="pkg://plain" label="Plain" author="Bo" authorurl="http://[bad" physicalSize="10,0,3">
      <outputs><output uid="20" identifier="basecolor" type="5" format="0" width="64" height="64"/></outputs>
      <inputs><input type="4" identifier="stampCycleCount" uid="21" default="4"/></inputs>
    </graph>
  </graphs>
</tvsdescription>
)xml";
}

// Opens the package for each test and builds a procedural whose tweaks repeat the defaults of
// "mode", "flag" and "tint". Tests that need the graph found by its URL install a UrlLookup
// themselves; the others hand the graph straight to the delegate.
class TavrelTweaksDelegates : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // An ASSERT inside open() only returns from open(). This wrapper turns such a failure into
        // one of SetUp itself.
        ASSERT_NO_FATAL_FAILURE(shelf.open(graphsDescription()));
        // The tests index this without checking: 0 is "knobs" and 1 is "plain".
        ASSERT_EQ(graphs.size(), 2u);
        procedural = doc.context.createObject("DataProcedural");
        procedural.setPrimitive("urlToTvsRes", Primitive(std::string("graph://knobs")));
        // With mode 1 and flag 0 the expression of "radius" holds, so that input starts visible.
        mode = tweak("DataTweakInt", "mode", Primitive(int32_t(1)));
        flag = tweak("DataTweakInt", "flag", Primitive(int32_t(0)));
        tint = tweak("DataTweakFloat3", "tint", Primitive(Float3(0.1f, 0.2f, 0.3f)));
        // Hangs the procedural under the layer's fill, which makes its tweaks part of the
        // document.
        Object source = doc.context.createObject("DataSourceProcedural");
        source.setObject("procedural", procedural);
        fill.appendObject("sources", source);
    }

    // Returns the object it has just appended, so that a later setPrimitive() on it is seen by
    // whoever reads the procedural's tweaks.
    Object tweak(const char* className, const char* identifier, const Primitive& value)
    {
        Object made = doc.context.createObject(className);
        made.setPrimitive("identifier", Primitive(std::string(identifier)));
        made.setPrimitive("value", value);
        procedural.appendObject("tweaks", made);
        return made;
    }
    const TavrelAir::InputDescBase& input(const char* identifier) const
    {
        for (const auto& in : graphs[0]->graphDesc().inputs)
            if (in->identifier == identifier)
                return *in;
        throw std::logic_error(identifier);
    }
    // The description must not be null. Where none is expected, the tests check the pointer
    // itself.
    static QVariant option(const Qvx::TweakDescPtr& desc, const char* key) { return desc->options().value(key); }

    TavrelShelf shelf;
    // An alias of the shelf's own list: empty until SetUp opens the package, and filled from then
    // on.
    std::vector<Qvx::ResourceTavrel*>& graphs = shelf.graphs;
    Object procedural, mode, flag, tint;
};

TEST_F(TavrelTweaksDelegates, EachKindOfInputGetsItsDescription)
{
    Qvx::TavrelTweaksDelegate delegate(*graphs[0], procedural);

    // Descriptions are asked for by the input's identifier, not by its label or uid.
    const Qvx::TweakDescPtr modeDesc = delegate.tweakDesc("mode");
    ASSERT_TRUE(modeDesc);
    EXPECT_EQ(modeDesc->widget, TweakDesc::Combobox);
    EXPECT_EQ(option(modeDesc, "label").toString(), QStringLiteral("Mode"));
    EXPECT_EQ(option(modeDesc, "description").toString(), QStringLiteral("How it is cut"));
    EXPECT_EQ(option(modeDesc, "statustip").toString(), QString());
    // The input names its group by identifier, "g1"; the description carries that group's label.
    EXPECT_EQ(modeDesc->group, QStringLiteral("Shape"));
    EXPECT_EQ(option(modeDesc, "linearMode"), QVariant(false));
    EXPECT_EQ(option(modeDesc, "defaultValue"), QVariant(1));
    // Each combo item becomes a pair of text and number, in the order of the XML. The numbers are
    // the values given there, 1 and 2, not positions counted from 0.
    EXPECT_EQ(option(modeDesc, "enumValues").value<Qvx::EnumValues>(),
        (Qvx::EnumValues { { QStringLiteral("Round"), 1 }, { QStringLiteral("Square"), 2 } }));
    // Asking with the tweak object leads through its identifier to the same description.
    EXPECT_EQ(delegate.findTweakValue(mode), modeDesc);

    // The expression is input.mode == 1 && !input.flag; with 1 and 0 both halves are true.
    const Qvx::TweakDescPtr radius = delegate.tweakDesc("radius");
    EXPECT_EQ(radius->widget, TweakDesc::Slider);
    EXPECT_EQ(option(radius, "max"), QVariant(2.f));
    EXPECT_EQ(option(radius, "visible"), QVariant(true)) << "mode 1 and no flag";

    // Angles: ranges in degrees, a stored quarter turn shown as -90 and back.
    const Qvx::TweakDescPtr turn = delegate.tweakDesc("turn");
    EXPECT_EQ(turn->widget, TweakDesc::Angle);
    // The default and the limits are only scaled: 0.25 x 360 = 90 and 1 x 360 = 360. The
    // converters also flip the sign: 0.25 x -360 = -90 on the way to the editor, and -90 / -360 =
    // 0.25 on the way back.
    EXPECT_EQ(option(turn, "defaultValue"), QVariant(90.f));
    EXPECT_EQ(option(turn, "max"), QVariant(360.f));
    ASSERT_TRUE(turn->toEditor() && turn->fromEditor());
    EXPECT_EQ(turn->toEditor()(QVariant(0.25f)).toFloat(), -90.f);
    EXPECT_EQ(turn->fromEditor()(QVariant(-90.f)).toFloat(), 0.25f);

    // The expression of this input asks for .w, a fourth component, while the colour has three.
    const Qvx::TweakDescPtr tintDesc = delegate.tweakDesc("tint");
    EXPECT_EQ(tintDesc->widget, TweakDesc::Color);
    EXPECT_EQ(option(tintDesc, "subLabels").toStringList(), (QStringList { "Red", "Green", "Blue" }));
    EXPECT_EQ(option(tintDesc, "defaultValue").value<Float3>(), Float3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(option(tintDesc, "visible"), QVariant(true)) << "a suffix beyond the input is unreadable: shown";
    // The limits take the type of the input, so "8,8,8" arrives as three integers.
    EXPECT_EQ(option(delegate.tweakDesc("cells"), "max").value<Qvx::PaintData::Int3>(), Qvx::PaintData::Int3(8, 8, 8));

    // This input has no GUI element in the XML and still gets an editor and its default. Its
    // converters go between the stored bytes and the editor's string; the accented letter would
    // show up a conversion that does not keep the source's encoding.
    const Qvx::TweakDescPtr caption = delegate.tweakDesc("caption");
    EXPECT_EQ(caption->widget, TweakDesc::TextEdit);
    EXPECT_EQ(option(caption, "defaultValue").toString(), QStringLiteral("oak"));
    EXPECT_EQ(caption->toEditor()(QVariant(QByteArray("pine"))).toString(), QStringLiteral("pine"));
    EXPECT_EQ(caption->fromEditor()(QVariant(QStringLiteral("élan"))).toByteArray(), QByteArray("élan"));

    // An input can have a description and yet no widget. That differs from the names in the loop
    // below, for which there is no description at all.
    EXPECT_EQ(delegate.tweakDesc("photo")->widget, TweakDesc::NoWidget);
    const Qvx::TweakDescPtr seed = delegate.tweakDesc("$randomseed");
    EXPECT_EQ(seed->widget, TweakDesc::RandomSeed);
    // The XML gives this input no label, so the text comes from the delegate.
    EXPECT_EQ(option(seed, "label").toString(), QStringLiteral("Seed"));
    for (const char* none : { "$time", "$outputsize", "stampIndex", "stampCycleCount", "unknown" })
        EXPECT_FALSE(delegate.tweakDesc(none)) << none;

    // Without "stampIndex" the cycle count is an ordinary input.
    Qvx::TavrelTweaksDelegate plain(*graphs[1], procedural);
    // "knobs" has both stamp inputs and describes neither, so it is the presence of "stampIndex"
    // that takes the cycle count out.
    EXPECT_TRUE(plain.tweakDesc("stampCycleCount"));

    // Filtering by the delegate's own prefix covers both delegates made here, so the one line also
    // shows that no other input was reported.
    const QStringList logged = logLines().filter(QStringLiteral("Tavrel Tweaks Delegate"));
    ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
    EXPECT_EQ(logged[0],
        QStringLiteral("Tavrel Tweaks Delegate Visibility of input 'tint' cannot be read (no such component of input "
                       "'tint' at character 0); the input is shown"));
}

TEST_F(TavrelTweaksDelegates, VisibilityFollowsTheTweaksAndIsAnnouncedOnlyWhenItFlips)
{
    Qvx::TavrelTweaksDelegate delegate(*graphs[0], procedural);
    // Attached after construction, so whatever the delegate works out while being built is not
    // counted.
    QSignalSpy updates(&delegate, &Qvx::ITweaksDelegate::tweakUpdated);
    // One full pass: hand over the current values first, then evaluate each input against them. In
    // the other order the expressions would be judged by the values of the pass before.
    const auto again = [&] {
        delegate.setTweaks(procedural);
        for (const auto& in : graphs[0]->graphDesc().inputs)
            delegate.updateVisibility(*in);
    };
    again();
    EXPECT_EQ(updates.count(), 0) << "nothing changed";

    // !input.flag becomes false, which is enough to hide "radius" although mode is still 1.
    flag.setPrimitive("value", Primitive(int32_t(1)));
    again();
    // The pass went over every input of the graph, and only the one that flipped was announced.
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates[0][0].toString(), QStringLiteral("radius"));
    // The signal carries the identifier and the delegate's own description, whose "visible" option
    // has already been changed.
    EXPECT_EQ(updates[0][1].value<Qvx::TweakDescPtr>(), delegate.tweakDesc("radius"));
    EXPECT_EQ(option(delegate.tweakDesc("radius"), "visible"), QVariant(false));

    // Now both halves are false. The result stays false, so there is nothing to announce.
    mode.setPrimitive("value", Primitive(int32_t(2)));
    again();
    EXPECT_EQ(updates.count(), 1) << "still hidden";

    // Both values are put back before a single pass, which gives one flip from hidden to shown and
    // brings the count to 2.
    flag.setPrimitive("value", Primitive(int32_t(0)));
    mode.setPrimitive("value", Primitive(int32_t(1)));
    again();
    EXPECT_EQ(updates.count(), 2);
    EXPECT_EQ(option(delegate.tweakDesc("radius"), "visible"), QVariant(true));
    // The unreadable expression was met again in each of the four passes without another log line.
    EXPECT_EQ(logLines().filter(QStringLiteral("Visibility of input 'tint'")).size(), 1) << "logged once";
}

// Start-up's delegate under a recording panel in place of the tweaks panel, so the test reads the description the
// panel would apply (the panel's own rows are tested with the panel).
TEST_F(TavrelTweaksDelegates, AnUndoableTweakEditHidesTheInputItsExpressionReads)
{
    // The order matters: start-up's factories are installed first and the tweaks panel replaced
    // afterwards, since installing them later could put the real panel back. The replacement also
    // notes the panel it makes, so the test can reach it.
    InstalledFakePanels fakes;
    Qvx::installPanelFactories();
    Qvx::PanelFactories::instance().tweaksView
        = [&fakes](QWidget* parent, bool) { return fakes.tweaks = new FakeTweaksView(parent); };
    UrlLookup lookup;
    lookup.resources[QStringLiteral("graph://knobs")] = graphs[0];
    // Kept so it can be put back at the end: the lookup installed here is a local object and must
    // not stay registered once the test returns.
    const Qvx::IResourceLookup* previous = Qvx::resourceLookup();
    Qvx::setResourceLookup(&lookup);
    {
        // The inner block destroys the view while the lookup and the factories it was built with
        // are still installed.
        Qvx::ProceduralView view;
        pair(&view);
        // From here the view finds the graph through the URL in the procedural and gives the panel
        // its delegate, so the panel is checked only after this call.
        view.setData(procedural);
        ASSERT_TRUE(fakes.tweaks);
        // The cast gives null for a delegate of any other class, so the next check also proves
        // which kind start-up installs.
        auto* delegate = qobject_cast<Qvx::TavrelTweaksDelegate*>(fakes.tweaks->delegate);
        ASSERT_TRUE(delegate) << "start-up's delegate";
        QSignalSpy updates(delegate, &Qvx::ITweaksDelegate::tweakUpdated);

        // The flag's toggle, as the tweaks panel asks for it.
        emit fakes.tweaks->set_object_primitive_requested(flag, QStringLiteral("value"), Primitive(int32_t(1)));
        ASSERT_EQ(undo()->count(), 1);
        // The request becomes an undo entry, the value changes and the delegate evaluates again,
        // all before emit returns: no event loop runs in between.
        ASSERT_EQ(updates.count(), 1);
        EXPECT_EQ(updates[0][0].toString(), QStringLiteral("radius"));
        // The edited input has no expression of its own and stays visible; the one that reads it
        // is hidden.
        EXPECT_EQ(option(delegate->findTweakValue(flag), "visible"), QVariant(true));
        EXPECT_EQ(option(delegate->tweakDesc("radius"), "visible"), QVariant(false));

        // Undoing sets the flag back to 0 and reaches the delegate without any call from the test,
        // so the second signal announces "radius" as shown again.
        undo()->undo();
        EXPECT_EQ(updates.count(), 2);
        EXPECT_EQ(option(delegate->tweakDesc("radius"), "visible"), QVariant(true));
    }
    Qvx::setResourceLookup(previous);
    Qvx::PanelFactories::instance().reset();
}

TEST_F(TavrelTweaksDelegates, TheAttributesShowThePackagesDescriptionOfTheGraph)
{
    UrlLookup lookup;
    lookup.resources[QStringLiteral("graph://knobs")] = graphs[0];
    lookup.resources[QStringLiteral("graph://plain")] = graphs[1];
    const Qvx::IResourceLookup* previous = Qvx::resourceLookup();
    Qvx::setResourceLookup(&lookup);
    {
        Qvx::TavrelAttributesView view;
        EXPECT_EQ(view.objectName(), QStringLiteral("tavrelAttributesView"));
        // Finds a value label by its object name, which must exist in the view; the result is the
        // text now set on it.
        const auto text
            = [&](const char* name) { return view.findChild<Qvx::ElidedLabel*>(QLatin1String(name))->text(); };
        auto* url = view.findChild<QLabel*>(QStringLiteral("urlValue"));
        auto* description = view.findChild<QTextEdit*>(QStringLiteral("descValue"));
        ASSERT_TRUE(url && description);
        EXPECT_TRUE(description->isReadOnly());

        view.setData(procedural);
        EXPECT_EQ(description->toPlainText(), QStringLiteral("Turned knobs"));
        EXPECT_EQ(text("categoryValue"), QStringLiteral("Metal/Parts"));
        EXPECT_EQ(text("authorValue"), QStringLiteral("Ada"));
        EXPECT_EQ(text("tagsValue"), QStringLiteral("knob,brass")) << "the graph's keywords";
        EXPECT_EQ(text("sizeValue"), QStringLiteral("100x100x5"));
        EXPECT_TRUE(url->openExternalLinks());
        EXPECT_TRUE(url->text().contains(QStringLiteral("href=\"https://example.org/ada\"")))
            << url->text().toStdString();

        // This procedural is not put into the document. Its URL is all the view needs to find the
        // graph.
        Object plain = doc.context.createObject("DataProcedural");
        plain.setPrimitive("urlToTvsRes", Primitive(std::string("graph://plain")));
        view.setData(plain);
        // The size is "10,0,3": 10 x 0 x 3 = 0, and a size with no volume is shown as empty text.
        EXPECT_EQ(text("sizeValue"), QString()) << "a zero product";
        // The bracket opens an IPv6 host that is not closed, so the address does not parse as a
        // URL and appears as it was written, without a link.
        EXPECT_EQ(url->text(), QStringLiteral("http://[bad")) << "no URL: plain text";
        EXPECT_EQ(description->toPlainText(), QString());

        view.setData(Object());
        EXPECT_EQ(text("authorValue"), QString()) << "an invalid object empties every value";
        EXPECT_EQ(url->text(), QString());
        EXPECT_EQ(undo()->count(), 0) << "it never edits";
    }
    Qvx::setResourceLookup(previous);
    // Each number is written in its short form: 0.1f as 0.1 without the digits of its rounding
    // error, and ten million as 1e+07. The function is static, so it needs neither a view nor the
    // lookup removed just before.
    const float odd[3] = { 1.5f, 0.1f, 1e7f };
    EXPECT_EQ(Qvx::TavrelAttributesView::sizeText(odd), QStringLiteral("1.5x0.1x1e+07"));
}

} // namespace
} // namespace ViewsTest
