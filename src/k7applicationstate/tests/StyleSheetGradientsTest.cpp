/*
 * Checks the rewriting of a short gradient notation in style sheets into the form that Qt reads. A
 * single table pairs input lines with the expected output, and a loop passes each line to
 * styleSheetGradients, which changes the string in place.
 */
#include "k7applicationstate/src/K7GuiApplication.h"

#include <gtest/gtest.h>

namespace {

using Qvx::K7GuiApplication_;

TEST(StyleSheetGradients, ShorthandLinesBecomeQtGradientsAndOthersStayAsTheyAre)
{
    // A line is rewritten only if it fits the notation as a whole, and then loses its indentation.
    // The first side sets the direction, so "bottom" runs from y1:1 to y2:0, and percentages
    // become fractions, 33% giving 0.33. Small departures leave the line untouched: a blank after
    // the semicolon, a capital letter in the property, two blanks before a percentage, a colour
    // name, seven hex digits or a percentage of four digits.
    const struct
    {
        const char* line;
        const char* expected; // null: unchanged
    } cases[] = {
        { "  background-color: qlineargradient(top bottom, #3a3a3a 0%, #2b2b2b 100%);",
            "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3a3a3a, stop:1 #2b2b2b);" },
        { "background: qlineargradient(left right, #fff 0%, #000 50%, #fff 100%);",
            "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #fff, stop:0.5 #000, stop:1 #fff);" },
        { "background: qlineargradient(bottom top, #fff 0%, #000 100%);",
            "background: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 #fff, stop:1 #000);" },
        { "background: qlineargradient(right left, #fff 0%, #000 100%);",
            "background: qlineargradient(x1:1, y1:0, x2:0, y2:0, stop:0 #fff, stop:1 #000);" },
        // The end side is not read.
        { "background: qlineargradient(top top, #fff 0%, #000 100%);",
            "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff, stop:1 #000);" },
        // Two significant digits; above 100 % is taken as it stands.
        { "background: qlineargradient(top bottom, #fff 5%, #AbC123 33%, #000 100%, #111 250%);",
            "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0.05 #fff, stop:0.33 #AbC123, stop:1 #000, "
            "stop:2.5 #111);" },
        // Tabs of indentation and blanks around the comma and the colon; the property keeps its own blanks.
        { "\t \tbackground-color :\tqlineargradient(left  right ,#fff 0%  ,  #000 100%);",
            "background-color : qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #fff, stop:1 #000);" },
        { "background: qlineargradient(top bottom, #fff 0%, #000 100%); ", nullptr },
        { "Background: qlineargradient(top bottom, #fff 0%, #000 100%);", nullptr },
        { "background: qlineargradient(top bottom, #fff  0%, #000 100%);", nullptr },
        { "background: qlineargradient(top bottom, white 0%, #000 100%);", nullptr },
        { "background: qlineargradient(top bottom);", nullptr },
        { "background: qlineargradient(top bottom, #fffffff 0%);", nullptr },
        { "background: qlineargradient(top bottom, #fff 1000%);", nullptr },
        { "background: qlineargradient(middle bottom, #fff 0%);", nullptr },
        { "  color: qlineargradient(top bottom, #fff 0%, #000 100%);", nullptr },
        { "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff, stop:1 #000);", nullptr },
        { "    QToolButton { border: none; }", nullptr },
        { "", nullptr },
    };
    for (const auto& c : cases) {
        QString line = QString::fromUtf8(c.line);
        K7GuiApplication_::styleSheetGradients(line);
        // For a null expectation the result is compared with the input itself, so even its
        // indentation must survive. The input line is printed on failure to tell the cases apart.
        EXPECT_EQ(line.toStdString(), c.expected ? c.expected : c.line) << c.line;
    }
}

} // namespace
