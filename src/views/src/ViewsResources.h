#pragma once

namespace Qvx {

// Registers the views' resource bundle: the panels' icons under "views/icons/", found through the "style:"
// search path ("style:views/icons/anchor.svg"). Main thread, once per process (idempotent).
void initViewsResources();

} // namespace Qvx
