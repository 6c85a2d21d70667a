#pragma once

namespace Qvx {

// The main window's modes of work; a dock or tool bar names the modes it appears in as a bit mask.
enum UIModes : int
{
    EDITION_MODE = 1,
    VISUALISATION_MODE = 2,
};

} // namespace Qvx
