// The tool pop-up on the real widget: its content, the keys and clicks it keeps, and its anchor.
#include "painteditor/src/ToolPropertiesPopup.h"

#include "PanelsFixture.h"
#include "k7widgets/src/BookmarkTabs.h"
#include "painteditor/src/ActionEditor.h"

#include <QKeyEvent>
#include <QLayout>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace Qvx::test {
namespace {

// Records the events that travel up from the pop-up.
class Host : public QWidget
{
public:
    int keys = 0;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class ToolPopup : public PanelsFixture
{
protected:
    void TearDown() override
    {
        setStrokePreviewFactory({});
        setMaterialPreviewFactory({});
        PanelsFixture::TearDown();
    }
};

TEST_F(ToolPopup, ShowsTheActionEditorInAScrollAreaWithThePreviewsTheFactoriesGive)
{
    openDocument();
    QObject viewerSettings;
    QObject* seen = nullptr;
    int made = 0;
    setStrokePreviewFactory([&](QObject* settings) -> QWidget* {
        seen = settings;
        ++made;
        return new QWidget;
    });
    // The material preview's factory answers null: the pop-up shows none.
    setMaterialPreviewFactory([&](QObject*) -> QWidget* {
        ++made;
        return nullptr;
    });
    ToolPropertiesPopup popup(&viewerSettings);
    EXPECT_EQ(popup.sizeHint(), QSize(350, 480));
    EXPECT_EQ(popup.layout()->contentsMargins(), QMargins(2, 2, 2, 2));
    ASSERT_NE(popup.scrollArea(), nullptr);
    EXPECT_TRUE(popup.scrollArea()->widgetResizable());
    EXPECT_EQ(popup.scrollArea()->widget(), popup.editor());
    EXPECT_EQ(made, 2);
    EXPECT_EQ(seen, &viewerSettings);
    EXPECT_EQ(popup.editor()->contextMenuPolicy(), Qt::DefaultContextMenu); // mode 0: no preset menu

    // Without factories the pop-up is built all the same.
    setStrokePreviewFactory({});
    setMaterialPreviewFactory({});
    ToolPropertiesPopup plain(&viewerSettings);
    EXPECT_EQ(plain.scrollArea()->widget(), plain.editor());
}

TEST_F(ToolPopup, EscapeAsksToCloseOnceAndNoKeyOrClickTravelsFurther)
{
    openDocument();
    Host host;
    host.resize(500, 600);
    auto* popup = new ToolPropertiesPopup(nullptr, &host);
    popup->setGeometry(0, 0, 350, 480);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QSignalSpy close(popup, &ToolPropertiesPopup::closeRequest);

    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_EQ(close.count(), 1);
    QTest::keyClick(popup, Qt::Key_Q);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(close.count(), 1);
    EXPECT_EQ(host.keys, 0);

    // The layout's margin is the pop-up's own background.
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QTest::mouseClick(popup, Qt::RightButton, Qt::NoModifier, QPoint(1, 470));
    EXPECT_EQ(host.presses, 0);
}

TEST_F(ToolPopup, TheAnchorLiesInTheTabsOfTheCurrentPageWhenThereAreSome)
{
    openDocument();
    ToolPropertiesPopup popup(nullptr);
    popup.resize(350, 480);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));

    QWidget* page = popup.editor()->currentView();
    ASSERT_NE(page, nullptr);
    // Once the views are registered the brush's page is the tool panel, whose bookmarks are its "tabs"; before,
    // the tree editor, which has none.
    auto* tabs = page->findChild<BookmarkTabs*>(QStringLiteral("tabs"));
    if (!tabs) {
        EXPECT_EQ(popup.anchorPoint(), QPoint(10, 10));
        auto* holder = new QWidget(page);
        holder->move(5, 30);
        tabs = new BookmarkTabs(holder);
        tabs->setObjectName(QStringLiteral("tabs"));
        tabs->move(7, 4);
        holder->show();
        tabs->show();
    }
    EXPECT_EQ(popup.anchorPoint(), tabs->mapTo(&popup, QPoint(10, 10)));
    EXPECT_EQ(popup.mapFromGlobal(tabs->mapToGlobal(QPoint(10, 10))), popup.anchorPoint());
}

} // namespace
} // namespace Qvx::test
