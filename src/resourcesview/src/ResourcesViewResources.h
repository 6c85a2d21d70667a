#pragma once

namespace Qvx {

// Registers the resource lists' bundle: the badge images under "resourcesview/images/", found through the
// "style:" search path ("style:resourcesview/images/icon_random.svg"). Main thread, once per process
// (idempotent).
void initResourcesViewResources();

} // namespace Qvx
