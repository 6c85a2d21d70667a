/*
 * Checks the styling helpers by applying them to live widgets and reading back what Qt then
 * reports: effects, pixels, label state, focus and colours. The tests that grab pixels or move the
 * focus run in a TestWindow, whose fixed style and font keep the desktop out of the result. They
 * build the widget tree first and call showActive() last, because only widgets that exist by then
 * are given the window's style.
 */
#include "WidgetTestWindow.h"
#include "k7widgets/src/OpacityBehavior.h"
#include "k7widgets/src/Style.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

TEST(OpacityBehavior, LeavesAnExistingEffectAloneAndMarksTheWidget)
{
    QWidget widget;
    Style::installOpacityBehavior(&widget);
    auto* effect = widget.graphicsEffect();
    EXPECT_TRUE(widget.property("overrideDisable").toBool());
    // The repeated call must return without adding anything. A second effect would replace and
    // delete the first, and a second follower would show up in the child count below.
    Style::installOpacityBehavior(&widget);
    EXPECT_EQ(widget.graphicsEffect(), effect);
    EXPECT_EQ(widget.findChildren<QGraphicsOpacityEffect*>().size(), 1);
    EXPECT_EQ(widget.children().size(), 2); // one effect, one follower

    QWidget shadowed;
    auto* shadow = new QGraphicsDropShadowEffect(&shadowed);
    shadowed.setGraphicsEffect(shadow);
    Style::installOpacityBehavior(&shadowed);
    EXPECT_EQ(shadowed.graphicsEffect(), shadow);
    // An invalid property means it was never set, which is stricter than a value of false: a
    // widget with a foreign effect is not marked at all.
    EXPECT_FALSE(shadowed.property("overrideDisable").isValid());
}

TEST(OpacityBehavior, ADisabledWidgetIsDrawnFaded)
{
    TestWindow window;
    window.setStyleSheet(
        QStringLiteral("#swatch { background: #ffffff; } TestWindow, QWidget#host { background: #000000; }"));
    auto* host = new QWidget(&window);
    host->setObjectName(QStringLiteral("host"));
    // The host paints solid black behind the swatch, so whatever the swatch lets through darkens
    // the grabbed pixel by a known amount.
    host->setAutoFillBackground(true);
    QPalette black = host->palette();
    black.setColor(QPalette::Window, Qt::black);
    host->setPalette(black);
    auto* swatch = new QLabel(host);
    swatch->setObjectName(QStringLiteral("swatch"));
    swatch->setGeometry(0, 0, 20, 20);
    swatch->setEnabled(false);
    Style::installOpacityBehavior(swatch);
    host->setGeometry(0, 0, 40, 40);
    ASSERT_TRUE(window.showActive(QRect(100, 100, 40, 40)));
    // The grab takes the host rather than the swatch so that the blend with the black behind it is
    // included. Pixel (10, 10) is the centre of the 20 by 20 swatch.
    const QColor faded = host->grab().toImage().pixelColor(10, 10);
    // White at opacity 0.3 over black gives 255 * 0.3 = 76.5, so with the tolerance of 3 a red
    // value from 74 to 79 passes.
    EXPECT_NEAR(faded.red(), 255 * 0.3, 3);
    swatch->setEnabled(true);
    EXPECT_EQ(host->grab().toImage().pixelColor(10, 10), QColor(Qt::white));
}

TEST(StyleHelpers, LinkLabelsAreEncodedLinks)
{
    EXPECT_EQ(Style::layoutSpacing(), 10);
    const struct
    {
        QString text;
        bool link;
        QString shown;
    } rows[] = {
        { "https://example.org/a b", true, "<a href=\"https://example.org/a%20b\">https://example.org/a%20b</a>" },
        { "https://example.org/?a=1&b=2", true,
            "<a href=\"https://example.org/?a=1&amp;b=2\">https://example.org/?a=1&amp;b=2</a>" },
        { "http://[::1", false, "http://[::1" },
        { "", false, "" },
    };
    // The first two rows need different encodings: the space becomes %20 as part of the URL, while
    // the ampersand is valid there and is escaped only for the HTML. The unclosed bracket makes
    // the third no valid URL, so like the empty text it stays as it was, with QLabel's default
    // AutoText format.
    for (const auto& row : rows) {
        QLabel label(row.text);
        Style::makeLinkLabel(&label);
        EXPECT_EQ(label.text(), row.shown) << row.text.toStdString();
        EXPECT_EQ(label.openExternalLinks(), row.link);
        EXPECT_EQ(label.textFormat(), row.link ? Qt::RichText : Qt::AutoText);
        if (row.link) {
            EXPECT_EQ(label.textInteractionFlags(), Qt::TextBrowserInteraction);
        }
    }
}

TEST(StyleHelpers, PointerEntryFocusesAViewButNeverInterruptsTyping)
{
    TestWindow window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit;
    auto* view = new QWidget;
    auto* inner = new QLineEdit(view);
    view->setFocusPolicy(Qt::StrongFocus);
    auto* other = new QWidget;
    other->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(edit);
    layout->addWidget(view);
    layout->addWidget(other);
    // A widget reports hasFocus() only in the active window, so the focus checks mean nothing
    // unless this succeeds.
    ASSERT_TRUE(window.showActive());

    edit->setFocus();
    Style::focusOnPointerEntry(view);
    EXPECT_TRUE(edit->hasFocus());
    other->setFocus();
    Style::focusOnPointerEntry(view);
    EXPECT_TRUE(view->hasFocus());
    // The line edit inside the view counts as typing too, so the view must not take the focus from
    // its own child.
    inner->setFocus();
    Style::focusOnPointerEntry(view);
    EXPECT_TRUE(inner->hasFocus());
}

TEST(StyleHelpers, RoleColorsAndTheFallback)
{
    // Role 4 shares its colour with the fallback; -1 and 1000 test the fallback on both sides of
    // the range.
    const std::pair<int, const char*> cases[] = { { 0, "#ef4e03" }, { 1, "#1a8dff" }, { 2, "#333333" },
        { 3, "#1a1a1a" }, { 4, "#ffb91a" }, { -1, "#ffb91a" }, { 1000, "#ffb91a" } };
    for (const auto& [role, name] : cases)
        EXPECT_EQ(Style::roleColor(role).name().toStdString(), name) << role;
}

} // namespace
} // namespace Qvx::test
