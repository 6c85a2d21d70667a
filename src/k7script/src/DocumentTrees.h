#pragma once

// The two document trees `qvx.mapexport` hands to scripts: the structure of the open document (texture sets,
// stacks, layers) and the blending modes of one layer or stack. The tree walkers install themselves here;
// until one is installed the answer is undefined.
//
// Main thread only, like the scripts that ask.

#include "data/src/Object.h"

#include <QVariant>
#include <functional>

namespace Qvx {

using DocumentTreeBuilder = std::function<QVariant(const Object& object)>;

// Empty builders uninstall.
void setDocumentTreeBuilders(DocumentTreeBuilder structure, DocumentTreeBuilder blendingModes);

// The document-structure tree of `document`.
QVariant documentStructureTree(const Object& document);
// The blending-mode tree of a layer, a layer list or a stack's layers.
QVariant blendingModeTree(const Object& object);

} // namespace Qvx
