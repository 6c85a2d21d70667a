// The row of one channel of the application's document (main stack "color" and "height", a labelled second
// stack "Mask"): the names shown for standard and user channels, the format choice as a step only on a change,
// the removal as one step, and the remove button of a stack in material layering mode.

#include "views/src/ChannelView.h"

#include "AppDocument.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace ViewsTest {
namespace {

// Each test opens a view on one channel through open(), which connects it to the document's undo
// history before it gets data. The widgets are looked up by object name on each call, because
// open() replaces the view and a stored pointer would dangle.
class ChannelViews : public AppDocument
{
protected:
    void TearDown() override
    {
        // The view is destroyed before the base class takes down the document it is showing.
        view.reset();
        AppDocument::TearDown();
    }
    void open(const Object& channel)
    {
        view = std::make_unique<Qvx::ChannelView>();
        pair(view.get());
        view->setData(channel);
    }
    QLineEdit* name() const { return view->findChild<QLineEdit*>(QStringLiteral("name")); }
    QComboBox* format() const { return view->findChild<QComboBox*>(QStringLiteral("format")); }
    QToolButton* remove() const { return view->findChild<QToolButton*>(QStringLiteral("remove_channel")); }

    std::unique_ptr<Qvx::ChannelView> view;
};

TEST_F(ChannelViews, ShowsTheLabelAndTheFormatOfEachKindOfChannel)
{
    // One channel to add and what its row must show. The type decides whether the name can be
    // edited, and the format decides which item is selected.
    struct Case
    {
        int type, format;
        const char* userName;
        const char* shown;
        bool readOnly;
        const char* formatText; // empty: none selected
    };
    // The two standard channels have read-only names; the two user channels are editable. A user
    // channel without a name shows "User1", and with one it shows "Coat". Format 9 matches none of
    // the nine items, so the box's text stays empty.
    const Case cases[] = {
        { 0x8, 2, "", "Opacity", true, "RGB8" },
        { 0x8000, 8, "", "User1", false, "RGB32F" },
        { 0x10000, 3, "Coat", "Coat", false, "L16" },
        { 0x20, 9, "", "Displacement", true, "" },
    };
    for (const Case& c : cases) {
        open(doc.addChannel(doc.stack, c.type, c.format, c.userName));
        EXPECT_EQ(name()->text(), QLatin1String(c.shown)) << c.type;
        EXPECT_EQ(name()->isReadOnly(), c.readOnly) << c.type;
        EXPECT_EQ(format()->currentText(), QLatin1String(c.formatText)) << c.type;
        EXPECT_TRUE(remove()->isEnabled());
        EXPECT_TRUE(remove()->toolTip().isEmpty());
    }
    EXPECT_EQ(format()->count(), 9);
    EXPECT_EQ(format()->itemText(0), QStringLiteral("sRGB8"));
    EXPECT_EQ(format()->itemData(6).toInt(), 6);
}

TEST_F(ChannelViews, AFormatIsAStepOnlyWhenItChangesAndRemovalIsOneStep)
{
    const Object height = doc.stack.getObjectAt("channels", 1);
    open(height);
    // The handler takes an item index, so the format value is first turned into one. Height
    // already has format 5, hence no step.
    view->on_format_activated(format()->findData(5));
    EXPECT_EQ(undo()->count(), 0) << "the format already set";
    view->on_format_activated(format()->findData(7));
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Set channel format"));
    EXPECT_EQ(height.getIntValue("format"), 7);
    EXPECT_EQ(format()->currentText(), QStringLiteral("L32F"));

    // Taken after the format change, so undoing the removal must restore the channel with format 7
    // and not merely the number of channels.
    const uint64_t before = doc.document.hash({}, 1);
    QTest::mouseClick(remove(), Qt::LeftButton);
    ASSERT_EQ(undo()->count(), 2);
    EXPECT_EQ(doc.stack.arraySize("channels"), 1u);
    undoByAction();
    EXPECT_EQ(doc.stack.arraySize("channels"), 2u);
    EXPECT_EQ(doc.document.hash({}, 1), before);
}

TEST_F(ChannelViews, AStackInMaterialLayeringModeKeepsItsChannels)
{
    // The channel comes from the labelled second stack, whose mode disables removal. The tooltip
    // gives the reason, while it is empty on a removable channel.
    open(doc.second.getObjectAt("channels", 0));
    EXPECT_FALSE(remove()->isEnabled());
    EXPECT_EQ(remove()->toolTip(), QStringLiteral("Disabled in material layering mode"));
}

} // namespace
} // namespace ViewsTest
