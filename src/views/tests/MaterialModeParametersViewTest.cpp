// The material-mode panel of a fill whose only source is a procedural, over the application's document (its
// edited stack has the channels "color" and "height"): the rows of the mapped channels and the mask row, a
// choice in a row as one "Change output" step that "Edit > Undo" reverses, and the rows following the stack.

#include "views/src/MaterialModeParametersView.h"

#include "AppDocument.h"
#include "FakePanels.h"
#include "data/src/Struct.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "k7widgets/src/ComboBox.h"
#include "views/src/ProceduralView.h"

#include <QLabel>

namespace ViewsTest {
namespace {

// Channel types are bit flags, so one output can feed several channels: 0x3 would feed both of
// these.
constexpr uint32_t kColor = 0x1;
constexpr uint32_t kHeight = 0x2;

// Each test writes outputs straight into `procedural`, hands `fill` to the panel and reads the
// rows back. Those direct writes make no undo step, so whatever the undo stack counts comes from
// the panel.
class MaterialModeParametersViews : public AppDocument
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the lines below build on its document and its fill.
        AppDocument::SetUp();
        source = doc.context.createObject("DataSourceProcedural");
        procedural = doc.context.createObject("DataProcedural");
        source.setObject("procedural", procedural);
        fill.appendObject("sources", source);
        // After the fixture's fresh application state, which the panel listens to.
        owned = std::make_unique<Qvx::MaterialModeParametersView>();
        pair(owned.get());
    }
    void TearDown() override
    {
        // The panel goes before the base fixture takes down the application state that the panel
        // listens to.
        owned.reset();
        AppDocument::TearDown();
    }

    // Both fields are set before the append, so a panel that already shows the fill meets a
    // finished output. The second test relies on this when it adds outputs after setData.
    void addOutput(const std::string& identifier, uint32_t types)
    {
        Qvx::Struct output = doc.context.createStruct("DataProceduralOutput");
        output.setPrimitive("identifier", Primitive(identifier));
        output.setPrimitive("channelTypes", Primitive(types));
        procedural.appendStruct("outputs", output);
    }
    // Type 0 with a channel bit is a channel's row, and type 1 with channel 0 is the mask row.
    // Hidden rows are found too, so a test can tell a hidden row from a missing one, which gives
    // null. An unset property reads as 0, so (0, 0) would also match a combo that carries neither
    // property.
    Qvx::ComboBox* row(int type, uint32_t channel) const
    {
        for (auto* combo : view().findChildren<Qvx::ComboBox*>())
            if (combo->property("type").toInt() == type && combo->property("channel").toUInt() == channel)
                return combo;
        return nullptr;
    }
    // Gives the whole mask of each output in array order, bits above the channel range included,
    // so that one comparison also shows which outputs an edit left alone.
    std::vector<uint32_t> outputTypes() const
    {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < procedural.arraySize("outputs"); ++i)
            out.push_back(procedural.getStructAt("outputs", int32_t(i)).getPrimitive("channelTypes").uint32Value());
        return out;
    }
    // isHidden reads the label's own flag, so the answer does not depend on the panel being on
    // screen. The label has to exist, since the result of the search is used unchecked.
    bool noChannelShown() const { return !view().findChild<QLabel*>(QStringLiteral("noChannelMapped"))->isHidden(); }

    InstalledFakePanels fakes;
    Object source, procedural;
    std::unique_ptr<Qvx::MaterialModeParametersView> owned;
    Qvx::MaterialModeParametersView& view() const { return *owned; }
};

TEST_F(MaterialModeParametersViews, RowsShowTheLastFeedingOutputAndAChoiceMovesTheChannelInOneStep)
{
    addOutput("basecolor", kColor);
    // The high bit belongs to no channel. It must get no row of its own and must still be in the
    // mask after the edits below.
    addOutput("height", kHeight | 0x10000000);
    addOutput("Mask", 0);
    addOutput("tint", kColor);
    // Differs from the output "Mask" in letter case, and that output feeds no channel, so the mask
    // row can find it by its name alone.
    procedural.setPrimitive("outputIdentifierAlpha", Primitive(std::string("MASK")));
    view().setData(fill);
    EXPECT_EQ(undo()->count(), 0) << "a refresh requests nothing";
    ASSERT_TRUE(row(0, kColor) && row(0, kHeight) && row(1, 0));
    EXPECT_FALSE(view().proceduralView()->isHidden());
    EXPECT_EQ(row(0, kColor)->currentText(), QStringLiteral("tint")) << "the later of two outputs";
    EXPECT_EQ(row(0, kHeight)->currentText(), QStringLiteral("height"));
    EXPECT_EQ(row(1, 0)->currentText(), QStringLiteral("Mask")) << "the alpha output, whatever its case";
    EXPECT_FALSE(row(1, 0)->isHidden());
    EXPECT_FALSE(noChannelShown());
    EXPECT_EQ(row(0, 0x10000000), nullptr) << "bits above the channel range map nothing";

    // The choice is made by text, so the test does not depend on where the row lists "basecolor".
    row(0, kColor)->setCurrentIndex(row(0, kColor)->findText(QStringLiteral("basecolor")));
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Change output"));
    // Moving the colour to "basecolor" takes bit 0x1 from "tint", whose mask goes from 0x1 to 0.
    // "basecolor" had the bit already, and "height" keeps 0x10000002.
    EXPECT_EQ(outputTypes(), (std::vector<uint32_t> { kColor, kHeight | 0x10000000, 0, 0 }));
    EXPECT_EQ(row(0, kColor)->currentText(), QStringLiteral("basecolor"));

    // The first entry of the mask row stands for no alpha, which is stored as a marker text and
    // not as an empty identifier.
    row(1, 0)->setCurrentIndex(0);
    ASSERT_EQ(undo()->count(), 2);
    EXPECT_EQ(procedural.getByteArray("outputIdentifierAlpha"), "<no alpha>");
    // The first undo restores the alpha identifier and the second gives "tint" its colour bit
    // back.
    undoByAction();
    undoByAction();
    EXPECT_EQ(outputTypes(), (std::vector<uint32_t> { kColor, kHeight | 0x10000000, 0, kColor }));
    EXPECT_EQ(procedural.getByteArray("outputIdentifierAlpha"), "MASK");
}

TEST_F(MaterialModeParametersViews, UnfedChannelsHideTheirRowsAndARemovedChannelHidesAtOnce)
{
    view().setData(fill);
    ASSERT_TRUE(row(0, kColor) && row(1, 0));
    EXPECT_TRUE(row(0, kColor)->isHidden());
    EXPECT_TRUE(row(1, 0)->isHidden()) << "no output: no mask row";
    EXPECT_TRUE(noChannelShown());

    // There is no second setData here: the rows must appear because the panel follows the
    // procedural it already shows.
    addOutput("basecolor", kColor);
    addOutput("height", kHeight);
    EXPECT_FALSE(row(0, kColor)->isHidden());
    EXPECT_FALSE(noChannelShown());
    // Kept so that the row found after the channel is removed can be compared with this very
    // widget.
    Qvx::ComboBox* height = row(0, kHeight);
    EXPECT_FALSE(height->isHidden());

    for (size_t i = 0; i < doc.stack.arraySize("channels"); ++i) {
        if (doc.stack.getObjectAt("channels", int32_t(i)).getPrimitive("type").enumValue().value == int(kHeight))
            doc.stack.removeAt("channels", i);
    }
    // Makes sure the height bit has really left the stack, as the hidden row would otherwise prove
    // nothing about the removal.
    ASSERT_EQ(Qvx::MaterialStackPresenter(doc.stack).channelTypes() & int(kHeight), 0);
    // The stack was edited directly, so the test sends the notification itself. The row must hide
    // during this call, because no event loop runs before the check.
    emit state->stackChannelsListChanged();
    EXPECT_TRUE(height->isHidden());
    EXPECT_EQ(row(0, kHeight), height) << "hidden, not deleted";

    // A uniform source: the procedural view goes, the mapping stays as it was.
    fill.removeAt("sources", 0);
    fill.appendObject("sources", doc.context.createObject("DataSourceUniform"));
    EXPECT_TRUE(view().proceduralView()->isHidden());
    EXPECT_FALSE(row(0, kColor)->isHidden());
    // All the edits in this test went straight to the document, so a step here could come from
    // nothing but the panel reacting to them.
    EXPECT_EQ(undo()->count(), 0);
}

} // namespace
} // namespace ViewsTest
