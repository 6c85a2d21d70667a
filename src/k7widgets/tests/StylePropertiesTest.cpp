/*
 * Checks that setting a property through the helpers re-polishes the widget just when a value
 * changes, and that the style sheet then follows. The first two tests count polish() calls with a
 * style put between the widget and Fusion. The last one uses a real style sheet and reads the
 * resulting palette.
 */
#include "k7widgets/src/StyleProperties.h"

#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Counts how often widgets are polished, which is what a re-polish costs.
class CountingStyle : public QProxyStyle
{
public:
    CountingStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }
    // Overriding one polish() hides the base class's other overloads, so the using-declaration
    // below brings them back.
    void polish(QWidget* widget) override
    {
        ++polishes;
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;
    int polishes = 0;
};

// setStyle() does not take ownership, so the style is declared before the widget and is therefore
// destroyed after it.
struct StyledWidget
{
    StyledWidget()
    {
        widget.setStyle(&style);
        // Counting starts here, whatever polishing setStyle() itself caused.
        style.polishes = 0;
    }
    CountingStyle style;
    QWidget widget;
};

} // namespace

TEST(StyleProperties, AChangeRepolishesAndTheSameValueAgainDoesNothing)
{
    StyledWidget w;
    EXPECT_TRUE(Qvx::setStyleProperty(&w.widget, "selected", true));
    EXPECT_EQ(w.style.polishes, 1);
    EXPECT_FALSE(Qvx::setStyleProperty(&w.widget, "selected", true));
    EXPECT_EQ(w.style.polishes, 1);
    EXPECT_EQ(w.widget.property("selected"), QVariant(true));

    // An invalid value removes the property; removing it again is no change.
    EXPECT_TRUE(Qvx::setStyleProperty(&w.widget, "selected", QVariant()));
    EXPECT_FALSE(w.widget.property("selected").isValid());
    EXPECT_FALSE(w.widget.dynamicPropertyNames().contains("selected"));
    EXPECT_FALSE(Qvx::setStyleProperty(&w.widget, "selected", QVariant()));
    // Four calls, two changes: setting and removing cost one polish each, and the repeats cost
    // none.
    EXPECT_EQ(w.style.polishes, 2);
}

TEST(StyleProperties, SeveralChangesRepolishOnceAndNoChangeNotAtAll)
{
    StyledWidget w;
    w.widget.setProperty("state", 1);
    w.style.polishes = 0;

    EXPECT_FALSE(Qvx::setStyleProperties(&w.widget, {}));
    EXPECT_FALSE(Qvx::setStyleProperties(&w.widget, { { "state", 1 } }));
    EXPECT_EQ(w.style.polishes, 0);

    // The unchanged "state" must not hide the two real changes beside it, and those two together
    // cost a single polish.
    EXPECT_TRUE(Qvx::setStyleProperties(&w.widget, { { "state", 1 }, { "error", true }, { "index", 2 } }));
    EXPECT_EQ(w.style.polishes, 1);
    EXPECT_EQ(w.widget.property("error"), QVariant(true));
    EXPECT_EQ(w.widget.property("index"), QVariant(2));
    EXPECT_EQ(w.widget.property("state"), QVariant(1));
}

TEST(StyleProperties, TheStyleSheetFollowsTheProperty)
{
    QWidget widget;
    widget.setAttribute(Qt::WA_StyledBackground);
    widget.setStyleSheet(QStringLiteral("QWidget { color: #000000; } QWidget[error=\"true\"] { color: #ef4e35; }"));
    // The widget is never shown, so it has to be polished by hand before the sheet's colour
    // reaches its palette.
    widget.ensurePolished();
    EXPECT_EQ(widget.palette().color(QPalette::WindowText), QColor(0, 0, 0));
    // Qt does not re-evaluate a property selector when the property changes; the new colour
    // appears only because the helper polishes again.
    Qvx::setStyleProperty(&widget, "error", true);
    EXPECT_EQ(widget.palette().color(QPalette::WindowText), QColor(0xef, 0x4e, 0x35));
}
