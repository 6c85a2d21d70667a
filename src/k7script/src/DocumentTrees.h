#pragma once

// The two document trees `qvx.mapexport` hands to scripts: the structure of the open document (texture sets,
// stacks, layers) and the blending modes of one layer. Invalid when nothing remains.
//
// Main thread only, like the scripts that ask.

#include "data/src/Object.h"

#include <QVariant>

namespace Qvx {

// The document-structure tree of `document`.
QVariant documentStructureTree(const Object& document);
// The blending-mode tree of a layer; invalid for any other object.
QVariant blendingModeTree(const Object& object);

} // namespace Qvx
