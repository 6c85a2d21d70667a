// The levels panel of an effect in the first layer of the application's document (channels "color" and
// "height"): the channel row and title per stored channel, a channel choice as one step that also resets the
// levels and that "Edit > Undo" reverses to the document's hash, and the channel list following the stack.

#include "views/src/EffectLevelsView.h"

#include "AppDocument.h"
#include "datautils/src/ActionBuilders.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/GroupWidget.h"
#include "views/src/LevelsView.h"

#include <QTest>

namespace ViewsTest {
namespace {

class EffectLevelsViews : public AppDocument
{
protected:
    void TearDown() override
    {
        view.reset();
        AppDocument::TearDown();
    }
    void open(unsigned channelTypes)
    {
        effect = Qvx::createLevelsFilter(doc.context, channelTypes);
        doc.layer(0).getObject("actions").appendObject("items", effect);
        view = std::make_unique<Qvx::EffectLevelsView>();
        pair(view.get());
        view->setData(effect);
    }
    Qvx::ComboBox* channel() const { return view->findChild<Qvx::ComboBox*>(QStringLiteral("channel")); }
    QString title() const { return view->findChild<Qvx::GroupTitle*>(QStringLiteral("levels_label"))->title(); }
    bool rowShown() const { return view->findChild<QWidget*>(QStringLiteral("channelGroup"))->isVisibleTo(view.get()); }

    Object effect;
    std::unique_ptr<Qvx::EffectLevelsView> view;
};

TEST_F(EffectLevelsViews, TheRowAndTheTitleFollowTheStoredChannel)
{
    struct Case
    {
        unsigned channelTypes;
        bool row;
        const char* title;
        const char* selected;
    };
    const Case cases[] = {
        { 1, true, "Levels - Base Color", "Base Color" },
        { 2, true, "Levels - Height", "Height" },
        { 0, false, "Levels", "" },
    };
    for (const Case& c : cases) {
        open(c.channelTypes);
        EXPECT_EQ(rowShown(), c.row) << c.channelTypes;
        EXPECT_EQ(title(), QLatin1String(c.title));
        if (c.row) {
            EXPECT_EQ(channel()->currentText(), QLatin1String(c.selected));
        }
        EXPECT_EQ(channel()->count(), 2);
        EXPECT_EQ(view->levelsView()->data(), effect.getObject("levels"));
    }
}

TEST_F(EffectLevelsViews, ChoosingAChannelIsOneStepThatResetsTheLevels)
{
    open(1);
    Object levels = effect.getObject("levels");
    levels.setPrimitive("gamma", Primitive(Qvx::PaintData::Float3(2.f, 2.f, 2.f)));
    const uint64_t before = doc.document.hash({}, 1);
    channel()->setCurrentIndex(channel()->findData(2u));
    ASSERT_EQ(undo()->count(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Change level channel"));
    EXPECT_EQ(effect.getIntegerMember("channelTypes"), 2u);
    ASSERT_NE(effect.getObject("levels"), levels);
    EXPECT_EQ(effect.getObject("levels").getPrimitive("gamma").float3Value(), Qvx::PaintData::Float3(1.f, 1.f, 1.f));
    EXPECT_EQ(title(), QStringLiteral("Levels - Height"));
    EXPECT_EQ(view->levelsView()->data(), effect.getObject("levels"));
    undoByAction();
    EXPECT_EQ(doc.document.hash({}, 1), before);
    EXPECT_EQ(channel()->currentText(), QStringLiteral("Base Color"));

    // A channel added to the stack is offered at the next notice.
    doc.addChannel(doc.stack, 0x80, 5);
    emit state->stackChannelsListChanged();
    EXPECT_EQ(channel()->count(), 3);
    EXPECT_EQ(undo()->count(), 1) << "a reload edits nothing";
}

} // namespace
} // namespace ViewsTest
