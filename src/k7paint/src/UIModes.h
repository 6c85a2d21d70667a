#pragma once

#include "k7applicationstate/src/K7MainWindow.h"

namespace Qvx {

// The main window's modes of work; a dock or tool bar names the modes it appears in as a bit mask. The
// window's own enumeration holds; these are its values for the shell's older callers.
enum UIModes : int
{
    EDITION_MODE = K7MainWindow::EDITION_MODE,
    VISUALISATION_MODE = K7MainWindow::VISUALISATION_MODE,
};

} // namespace Qvx
