#pragma once

// The "Layers" dock's panel for the paint editor: the layer stack panel of the views, which follows the edited
// stack and carries its own controller, seen through the editor's ILayersStackPanel. GUI thread only.
#include "painteditor/src/DocumentEditor.h"

namespace Qvx {

// Makes the editor's "Layers" dock hold the installed layer stack panel; called once at start-up, after the
// panel factories are installed.
void installLayersStackPanel();

} // namespace Qvx
