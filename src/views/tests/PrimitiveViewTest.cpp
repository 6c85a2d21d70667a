// The primitive view with its editors on a fill of the application's document: the channel buttons of the edited
// stack, the colour and grey-level editors' rules of change and kind, and the undo of a click.

#include "views/src/PrimitiveView.h"

#include "AppDocument.h"
#include "k7widgets/src/ColorButton.h"
#include "views/src/ChannelsEditor.h"
#include "views/src/ColorEditors.h"
#include "widgets/src/GrayScaleSlider.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <limits>

namespace ViewsTest {
namespace {

using Qvx::PaintData::Float3;
using Qvx::PaintData::Float4;

// Checks the view that carries one member of an object to an editor, and the editor's changes back
// as requests. The first test goes the whole way round, from a mouse click through the request and
// its undo step to the reload. The others leave parts out: an unpaired view whose requests are
// only counted, or editors without a view, fed by setValue and watched through valueChanged.
// Values of a wrong kind are followed through the log. The helpers look the channel buttons up
// anew at each call, so no test holds a button across a change of the stack.
class PrimitiveViews : public AppDocument
{
protected:
    QList<QToolButton*> buttons(Qvx::ChannelsEditor* editor)
    {
        // Direct children only, so a tool button nested deeper in the editor can't shift the
        // indexes the tests click by.
        return editor->widget()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    }
    QStringList texts(Qvx::ChannelsEditor* editor)
    {
        QStringList out;
        // The channel is written in decimal: a checked button for 0x2 labelled height gives
        // "height:2:on".
        for (const QToolButton* button : buttons(editor))
            out << QStringLiteral("%1:%2:%3")
                       .arg(button->text())
                       .arg(button->property("channel").toUInt())
                       .arg(button->isChecked() ? "on" : "off");
        return out;
    }
};

TEST_F(PrimitiveViews, AChannelClickIsOneUndoStepAndTheUndoShowsWithoutWritingBack)
{
    // 0x2 is the height channel of the stack, while 0x40 belongs to no channel it has; the mask is
    // 0x42 in all.
    fill.setPrimitive("channelTypes", Primitive(uint32_t(0x2 | 0x40)));
    Qvx::PrimitiveView view;
    pair(&view);
    view.setData(fill);
    // Created before the editor is set, so a write caused by the first load would be counted.
    QSignalSpy requests(&view, &Qvx::PrimitiveView::set_object_primitive_requested);
    auto* editor = new Qvx::ChannelsEditor;
    view.setEditor(QStringLiteral("channelTypes"), editor);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(texts(editor), QStringList({ "color:1:off", "height:2:on" })) << "loaded at once";
    EXPECT_EQ(requests.count(), 0);

    // Button 1 is height: switching it off clears 0x2 and takes the mask from 0x42 to 0x40.
    QTest::mouseClick(buttons(editor)[1], Qt::LeftButton);
    EXPECT_EQ(fill.getPrimitive("channelTypes").uint32Value(), 0x40u) << "the absent channel's bit is kept";
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("channelTypes"));

    undo()->undo();
    EXPECT_EQ(fill.getPrimitive("channelTypes").uint32Value(), 0x42u);
    EXPECT_EQ(texts(editor), QStringList({ "color:1:off", "height:2:on" }));
    // The single request is still the one from the click. Loading the restored mask into the
    // editor must not count as a user's change.
    EXPECT_EQ(requests.count(), 1) << "the reload wrote nothing back";
    EXPECT_EQ(undo()->count(), 1);
}

TEST_F(PrimitiveViews, TheChannelButtonsFollowTheStackAndKeepTheMask)
{
    Qvx::ChannelsEditor editor;
    QSignalSpy changed(&editor, &Qvx::PrimitiveEditor::valueChanged);
    // 0x8 has no channel in the stack yet, so it gets no button, but the bit stays in the mask.
    editor.setValue(Primitive(uint32_t(0x8 | 0x1)));
    EXPECT_EQ(texts(&editor), QStringList({ "color:1:on", "height:2:off" }));

    doc.addChannel(doc.stack, 0x8, 0, "Metallic Sheen");
    // The new button comes up already on, because the mask has held 0x8 since setValue. Its label
    // here is the first six letters of the name, in lower case.
    emit state->stackChannelsListChanged();
    EXPECT_EQ(texts(&editor), QStringList({ "color:1:on", "height:2:off", "metall:8:on" }));

    state->setEditedStack(Object());
    EXPECT_TRUE(buttons(&editor).isEmpty()) << "no edited stack, no button";
    // Covers the value set, the new channel and the lost stack together: none of them is a change
    // by the user.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(editor.mask(), 0x9u);

    // A Float is no mask: it is logged and the old mask, 0x9, stays.
    editor.setValue(Primitive(1.f));
    EXPECT_EQ(editor.mask(), 0x9u);
    EXPECT_EQ(logLines().filter("DataPrimitive: type mismatch").filter("Primitive Editors").size(), 1);
}

TEST_F(PrimitiveViews, AViewWithoutEditorIgnoresReloadsAndANullEditorOnlyRenamesTheMember)
{
    Object source = doc.context.createObject("DataSourceUniform");
    source.setPrimitive("color", Primitive(Float3(0.25f, 0.5f, 1.f)));
    source.setPrimitive("opacity", Primitive(0.75f));
    Qvx::PrimitiveView view;
    QSignalSpy requests(&view, &Qvx::PrimitiveView::set_object_primitive_requested);
    // The view has data but no editor yet, and must accept that.
    view.setData(source);
    auto* grey = new Qvx::GrayScaleEditor(false, false);
    view.setEditor(QStringLiteral("opacity"), grey);
    EXPECT_FLOAT_EQ(grey->slider()->color(), 0.75f);
    EXPECT_FALSE(grey->isColor3());

    view.setEditor(QStringLiteral("color"), nullptr);
    EXPECT_EQ(view.editor(), grey);
    // A write to the member now being edited reloads the editor, which turns into a colour one
    // because the value is a Float3.
    source.setPrimitive("color", Primitive(Float3(0.5f, 0.5f, 0.5f)));
    EXPECT_FLOAT_EQ(grey->slider()->color(), 0.5f) << "the new member in the old editor";
    EXPECT_TRUE(grey->isColor3());
    emit grey->slider()->colorChanged(0.2f);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][1].toString(), QStringLiteral("color"));
    // The single grey level goes into all three components, as the last value loaded was a Float3.
    EXPECT_TRUE(requests[0][2].value<Primitive>().float3Value().isApprox(Float3(0.2f, 0.2f, 0.2f)));

    view.setEditor(QStringLiteral("opacity"), nullptr);
    // This write hands the editor a Float again, which decides the type of its next request.
    source.setPrimitive("opacity", Primitive(0.1f));
    emit grey->slider()->colorChanged(0.3f);
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(requests[1][2].value<Primitive>().type(), Qvx::PaintData::DataType_Float) << "last given a Float";

    view.setEditor(QStringLiteral("missing"), nullptr);
    emit grey->slider()->colorChanged(0.4f);
    EXPECT_EQ(requests.count(), 2) << "a member the class lacks requests nothing";
}

TEST_F(PrimitiveViews, ColourEditorsEmitOnlyRealChangesAndKeepTheirShapeOnAWrongKind)
{
    Qvx::Color3Editor color3(false);
    QSignalSpy changed3(&color3, &Qvx::PrimitiveEditor::valueChanged);
    // A new editor is black already, so setting black is no change.
    color3.setValue(Primitive(Float3(0.f, 0.f, 0.f)));
    EXPECT_EQ(changed3.count(), 0) << "its current colour";
    color3.setValue(Primitive(Float3(1.f, 0.5f, 0.f)));
    EXPECT_EQ(changed3.count(), 1);
    EXPECT_TRUE(color3.button()->value().isApprox(Float3(1.f, 0.5f, 0.f)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal even to itself, so the second, identical call counts too: one signal before
    // and two here make three.
    color3.setColor(Float3(nan, 0.5f, 0.f));
    color3.setColor(Float3(nan, 0.5f, 0.f));
    EXPECT_EQ(changed3.count(), 3) << "a NaN always counts";
    color3.setValue(Primitive(uint32_t(3)));
    EXPECT_EQ(changed3.count(), 3);

    Qvx::Color4Editor color4(true);
    QSignalSpy changed4(&color4, &Qvx::PrimitiveEditor::valueChanged);
    color4.setValue(Primitive(Float4(0.f, 0.f, 0.f, 1.f)));
    EXPECT_EQ(changed4.count(), 0);
    // Only the alpha differs, and that is enough for a change.
    color4.setValue(Primitive(Float4(0.f, 0.f, 0.f, 0.5f)));
    ASSERT_EQ(changed4.count(), 1);
    EXPECT_FLOAT_EQ(changed4[0][0].value<Primitive>().float4Value()[3], 0.5f);
    // Three components don't fit a four-component editor: the first one stays 0 instead of turning
    // 1.
    color4.setValue(Primitive(Float3(1.f, 1.f, 1.f)));
    EXPECT_FLOAT_EQ(color4.color()[0], 0.f);

    Qvx::GrayScaleEditor grey(false, true);
    grey.setValue(Primitive(Float3(0.3f, 0.3f, 0.3f)));
    // The wrong kind still switches the editor from colour to single grey, but the level stays at
    // 0.3.
    grey.setValue(Primitive(uint32_t(1)));
    EXPECT_FALSE(grey.isColor3()) << "switched before the kind is checked";
    EXPECT_FLOAT_EQ(grey.slider()->color(), 0.3f);
    // One line for each refused value: the integer for the three-component editor, the Float3 for
    // the four-component one and the integer for the grey one.
    EXPECT_EQ(logLines().filter("DataPrimitive: type mismatch").filter("Primitive Editors").size(), 3);
}

} // namespace
} // namespace ViewsTest
