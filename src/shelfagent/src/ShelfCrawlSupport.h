#pragma once

#include "resources/src/Owner.h"

#include <QString>

namespace Qvx {

class AbstractResource;

// Takes a freshly loaded resource into the application: a procedural package gives `usage` to each of its
// graphs and is kept when one of them allows it; an image takes `usage` and is kept when it allows it; any
// other kind is kept with its own usage. A kept resource is owned, its "originUrl" property copied into its meta
// data and it is registered with its sub-resources. An empty owner when refused: the caller still has it and
// deletes it. Main thread.
Owner<AbstractResource> adoptLoadedResource(AbstractResource* resource, int usage);

// The meta data "relative_shelf_path" of the resource and of each of its sub-resources. Any thread.
void setRelativeShelfPath(AbstractResource* resource, const QString& folder);

} // namespace Qvx
