// The material panel of a fill over the application's document (its edited stack has the channels "color",
// "height" and, where a test adds it, "spec"): the channel buttons and per-channel panels of separate channels
// mode, plain and Alt clicks as one named step each that "Edit > Undo" reverses, the stash that brings a
// removed source back, and the selector's new and cleared material.

#include "views/src/MaterialParametersView.h"

#include "AppDocument.h"
#include "FakePanels.h"
#include "data/src/Struct.h"
#include "datautils/src/SourceBuilders.h"
#include "paintdata/src/DataSources.h"
#include "resourcesview/src/DropZoneWidget.h"
#include "views/src/SourceParametersView.h"
#include "views/src/SourceSelector.h"

#include <QDir>
#include <QTest>
#include <QToolButton>

namespace ViewsTest {
namespace {

// Bits of one mask: a source with kColor | kHeight, which is 0x3, feeds both channels. The stack
// has the kSpec channel just where a test adds it.
constexpr uint32_t kColor = 0x1;
constexpr uint32_t kHeight = 0x2;
constexpr uint32_t kSpec = 0x4;

// The tests put sources straight into the fill, without an undo step, and then act through the
// channel buttons, the drop zone or the selector. The undo stack therefore holds the panel's own
// steps, and index 0 is the first gesture of the test.
class MaterialParametersViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        anchor = addAnchor(1);
        // After the fixture's fresh application state, which the panel listens to.
        view = std::make_unique<Qvx::MaterialParametersView>();
        pair(view.get());
    }
    void TearDown() override
    {
        // The panel is destroyed while the application state it listens to is still set up.
        view.reset();
        AppDocument::TearDown();
    }

    // Appends a grey uniform source for the given channel bits and returns its handle, so that a
    // test can later tell the same source from a copy. The mask is set before the append, so a
    // panel showing the fill does not meet a source without channels.
    Object uniform(uint32_t channels, float grey = 0.5f)
    {
        Object source = Qvx::createUniformSource(doc.context, grey, grey, grey);
        source.setPrimitive("channelTypes", Primitive(channels));
        fill.appendObject("sources", source);
        return source;
    }
    // Finds a button by the channel bit stored in its property, as the buttons share one object
    // name. The result is null when no button carries the bit, so tests assert on it before they
    // click.
    QToolButton* button(uint32_t channel) const
    {
        for (auto* found : view->findChildren<QToolButton*>(QStringLiteral("channelSelector")))
            if (found->property("channel").toUInt() == channel)
                return found;
        return nullptr;
    }
    // Sends a real press and release, so the button's own toggling takes part. Without a modifier
    // the click adds or removes one channel; with Alt it keeps that channel alone, or brings them
    // all back if it is alone already.
    static void click(QToolButton* target, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(target, Qt::LeftButton, modifiers);
    }
    // Lists the masks in array order, so a comparison checks the number of sources and their order
    // along with their channels.
    std::vector<uint32_t> sourceChannels() const
    {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < fill.arraySize("sources"); ++i)
            out.push_back(fill.getObjectAt("sources", int32_t(i)).getIntegerMember("channelTypes"));
        return out;
    }
    Qvx::SourceSelector* selector() const { return view->findChild<Qvx::SourceSelector*>(QStringLiteral("sourceSelector")); }

    Object anchor;
    InstalledFakePanels fakes;
    std::unique_ptr<Qvx::MaterialParametersView> view;
};

TEST_F(MaterialParametersViews, ButtonsAndPanelsFollowTheSourcesAndAClickIsOneStepThatBringsTheStashBack)
{
    uniform(kColor);
    // The grey of 0.25 differs from the 0.5 of the colour source, so the value read after the
    // round trip can be traced to this source.
    const Object height = uniform(kHeight, 0.25f);
    view->setData(fill);
    EXPECT_EQ(undo()->count(), 0) << "a refresh requests nothing";
    ASSERT_TRUE(button(kColor) && button(kHeight));
    EXPECT_TRUE(button(kColor)->isChecked());
    EXPECT_TRUE(button(kHeight)->isChecked());
    EXPECT_EQ(view->findChildren<Qvx::SourceParametersView*>().size(), 2);
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("orWidget"))->isHidden());
    EXPECT_EQ(selector()->findChild<Qvx::DropZoneWidget*>()->title(), QStringLiteral("Material mode"));

    // The button is checked, so this click takes the height source out of the fill, and the panel
    // stashes it for the next click.
    click(button(kHeight));
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Remove channel"));
    EXPECT_EQ(sourceChannels(), (std::vector<uint32_t> { kColor }));
    EXPECT_FALSE(button(kHeight)->isChecked());

    click(button(kHeight));
    ASSERT_EQ(undo()->count(), 2);
    EXPECT_EQ(undo()->text(1), QStringLiteral("Add channel"));
    ASSERT_EQ(sourceChannels(), (std::vector<uint32_t> { kColor, kHeight }));
    // The source came back at its old place, behind colour. The `height` handle can still be read
    // although its source has left the fill, which is what makes the two checks below possible.
    const Object back = fill.getObjectAt("sources", 1);
    EXPECT_NE(back, height) << "a copy of the stashed source";
    EXPECT_EQ(back.getFloat3Member("color"), height.getFloat3Member("color")) << "with its value";

    // Both channels are on, so Alt keeps colour and removes height. The same Alt click on a
    // channel that is alone does the reverse, which is the next step.
    click(button(kColor), Qt::AltModifier);
    ASSERT_EQ(undo()->count(), 3);
    EXPECT_EQ(undo()->text(2), QStringLiteral("Select channel alone"));
    EXPECT_EQ(sourceChannels(), (std::vector<uint32_t> { kColor }));
    click(button(kColor), Qt::AltModifier);
    EXPECT_EQ(undo()->text(3), QStringLiteral("Select all channels"));
    EXPECT_EQ(sourceChannels(), (std::vector<uint32_t> { kColor, kHeight }));
    // The first undo goes from both channels back to colour alone, the second from colour alone to
    // both. The end state is the one before the first Alt click.
    undoByAction();
    undoByAction();
    EXPECT_EQ(sourceChannels(), (std::vector<uint32_t> { kColor, kHeight }));
}

TEST_F(MaterialParametersViews, AnAltClickRemovesASourceOfSeveralChannelsOnce)
{
    // The channel is added before setData, so the panel already finds it when it makes its
    // buttons.
    doc.addChannel(doc.stack, int(kSpec), 0);
    // One source stands behind two of the channels that the Alt click switches off. Going through
    // the channels one by one would meet it twice, yet it may be removed just once and within a
    // single step.
    uniform(kColor | kHeight);
    const Object spec = uniform(kSpec);
    view->setData(fill);
    ASSERT_TRUE(button(kSpec));
    click(button(kSpec), Qt::AltModifier);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Select channel alone"));
    ASSERT_EQ(fill.arraySize("sources"), 1u) << "the source of colour and height went, once";
    // The source that stays is the same object, not a copy, because an Alt click does not touch
    // the channel it keeps.
    EXPECT_EQ(fill.getObjectAt("sources", 0), spec);
}

TEST_F(MaterialParametersViews, APickedAnchorIsTheNewMaterialAndClearingGivesAUniformPerChannel)
{
    uniform(kColor);
    uniform(kHeight);
    view->setData(fill);
    // Emitting the drop zone's signal stands in for the user picking an anchor. The two uniform
    // sources are replaced by one reference in a single step.
    emit selector()->findChild<Qvx::DropZoneWidget*>()->anchorSelected(anchor);
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("New material"));
    ASSERT_EQ(fill.arraySize("sources"), 1u);
    const Object reference = fill.getObjectAt("sources", 0);
    EXPECT_TRUE(reference.is<Qvx::PaintData::DataSourceReference>());
    // The same mode that a lone procedural source gets in the next test, where the source is the
    // material of the whole fill.
    EXPECT_EQ(reference.getIntValue("mode"), 1);
    EXPECT_EQ(selector()->findChild<Qvx::DropZoneWidget*>()->title(), QStringLiteral("Reference material mode"));
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("referenceView"))->isHidden());
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("orWidget"))->isHidden());

    // Clearing does not leave the fill empty: the single reference gives way to one uniform source
    // for each channel of the stack, 0x1 and then 0x2.
    emit selector()->clearRequested();
    ASSERT_EQ(undo()->count(), 2);
    EXPECT_EQ(undo()->text(1), QStringLiteral("Clear material"));
    EXPECT_EQ(sourceChannels(), (std::vector<uint32_t> { kColor, kHeight })) << "in bit order";
    EXPECT_TRUE(fill.getObjectAt("sources", 0).is<Qvx::PaintData::DataSourceUniform>());
    undoByAction();
    // Undo puts back the very reference object, unlike the stash, which gives a copy.
    EXPECT_EQ(fill.getObjectAt("sources", 0), reference);
}

TEST_F(MaterialParametersViews, UnsetModesAreSettledOutsideTheHistoryAndAMaterialsOutputsFollowItsChannels)
{
    Object first = doc.context.createObject("DataSourceProcedural");
    first.setObject("procedural", doc.context.createObject("DataProcedural"));
    Object second = doc.context.createObject("DataSourceProcedural");
    second.setObject("procedural", doc.context.createObject("DataProcedural"));
    fill.appendObject("sources", first);
    fill.appendObject("sources", second);
    // The sources arrive without a mode, and the panel writes one while it refreshes. Both get 2
    // because there are two of them. The user did nothing, so this must leave no step to undo.
    view->setData(fill);
    EXPECT_EQ(first.getIntValue("mode"), 2) << "one of several sources";
    EXPECT_EQ(second.getIntValue("mode"), 2);
    EXPECT_EQ(undo()->count(), 0);

    // Edits the array under the panel, which still shows this fill. The new source below is
    // noticed without another setData.
    fill.clearArray("sources");
    Object material = doc.context.createObject("DataSourceProcedural");
    Object procedural = doc.context.createObject("DataProcedural");
    // The output "height" exists but feeds nothing, so its channel starts unchecked and a click
    // can map it by its name.
    for (const auto& [identifier, types] : std::vector<std::pair<std::string, uint32_t>> {
             { "basecolor", kColor }, { "height", 0 } }) {
        Qvx::Struct output = doc.context.createStruct("DataProceduralOutput");
        output.setPrimitive("identifier", Primitive(identifier));
        output.setPrimitive("channelTypes", Primitive(types));
        procedural.appendStruct("outputs", output);
    }
    material.setObject("procedural", procedural);
    // The mask of the source agrees with its outputs, where "basecolor" alone feeds a channel.
    material.setPrimitive("channelTypes", Primitive(kColor));
    // Appended last, once its outputs and mask are complete, because the panel settles the mode as
    // soon as the source arrives.
    fill.appendObject("sources", material);
    EXPECT_EQ(material.getIntValue("mode"), 1) << "the only source is the material";
    EXPECT_EQ(selector()->findChild<Qvx::DropZoneWidget*>()->title(), QStringLiteral("Tavrel material mode"));
    EXPECT_TRUE(button(kColor)->isChecked());
    EXPECT_FALSE(button(kHeight)->isChecked());

    click(button(kHeight));
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Add channel"));
    // One click changes two places: the mask of the source goes from 0x1 to 0x3, and that of the
    // output "height" from 0 to 0x2. No second source is added, and a single undo has to reverse
    // both.
    EXPECT_EQ(material.getIntegerMember("channelTypes"), kColor | kHeight);
    EXPECT_EQ(procedural.getStructAt("outputs", 1).getPrimitive("channelTypes").uint32Value(), kHeight)
        << "the output named after the channel";
    undoByAction();
    EXPECT_EQ(procedural.getStructAt("outputs", 1).getPrimitive("channelTypes").uint32Value(), 0u);
}

} // namespace
} // namespace ViewsTest
