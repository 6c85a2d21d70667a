#pragma once

#include <QColor>

class QLabel;
class QWidget;

// The small helpers of the application's widget style layer. GUI thread only.
namespace Qvx::Style {

// The colours of the style's roles: 0 the highlight, 1 the accent, 2 and 3 the two panel greys; any other
// role gets the warning amber of the style sheet, #FFB91A.
QColor roleColor(int role);

// The standard spacing between the widgets of a layout, in pixels.
int layoutSpacing();

// Turns a label whose text is a URL into a link, fully encoded, that opens in the desktop's browser; a label
// whose text is empty or no URL is left as it is.
void makeLinkLabel(QLabel* label);

// For a view's enterEvent: activates the view's window and gives the view the focus, unless the application is
// in the background, a line edit holds the focus (typing is never interrupted) or the focus is inside the view.
void focusOnPointerEntry(QWidget* widget);

} // namespace Qvx::Style
