#pragma once

// The paint editor's place in the edition mode's built-in arrangement: the right column holds the "Layers" dock
// on top, with the texture set settings and the history as tabs behind it, and the "Properties" dock below it
// with most of the column's height and the shader settings as a tab behind it, so that the edited brush's first
// rows and its material's base colour, metallic and roughness show without scrolling on a 1600 x 1000 window
// (the brush's rows on a 1280 x 800 one). The main window's built-in arrangement knows none of these docks: the
// editor places them each time that arrangement is applied (the first start, Window > Reset UI); an arrangement
// saved by the user is restored as it was. GUI thread only.

#include <vector>

class QDockWidget;
class QMainWindow;
class QWidget;

namespace Qvx {

struct DefaultDocks
{
    QDockWidget* layers = nullptr;
    QDockWidget* properties = nullptr;
    // Tabbed behind the Layers dock and behind the Properties dock, in this order; null entries are passed
    // over. A dock taller at its smallest than the Layers dock should be (the shader settings) goes behind the
    // Properties.
    std::vector<QDockWidget*> behindLayers;
    std::vector<QDockWidget*> behindProperties;
};

// The share of the right column's height the Properties dock is given.
inline constexpr double kPropertiesShare = 0.82;

// The dock that shows `content`; null when it shows in none.
QDockWidget* dockOf(const QWidget* content);

// Arranges the docks of `window` that are docked in it; nothing without the Layers and Properties docks.
void arrangeDefaultDocks(QMainWindow& window, const DefaultDocks& docks);

} // namespace Qvx
