#pragma once

// The structure of the open paint document as scripts receive it: every texture set in use with its name,
// whether it is edited and its stacks in use, each stack with its name, whether it is edited, its channel
// identifiers and its tree of layers and folders, each layer with its name, the low 32 bits of its uid, its
// selection marks, whether it has a mask with actions, and whether it is enabled.
//
//     {"materials": [{"name": "body", "selected": true, "stacks": [{"name": "", "selected": true,
//       "channels": ["basecolor", "normal"], "layers": [{"name": "Layer 1", "uid": 12, "selected": false,
//       "maskSelected": false, "hasMask": false, "enabled": true}]}]}]}
//
// Built in one pass of the run-time data-to-variant visitor, whose pattern keeps only the members the tree is
// made of (the rest is never entered), and reshaped by this modifier as each object is finished. Keys left
// empty are absent: a texture set without stacks in use has no "stacks", a stack or folder without layers no
// "layers"; a document without any texture set in use gives an invalid tree. GUI thread only.

#include "datautils/src/SimpleVariantModifier.h"

#include <QStringList>

namespace Qvx {

class DocumentStructureToVariantModifier : public SimpleVariantModifier
{
public:
    // The tree of `root`, the document object; invalid when nothing remains (or `root` is null).
    void buildTree(QVariant& result, const Object& root) const;

    // The one pattern (a regular expression) that skips every member not on the way to the tree.
    static QStringList patterns();

protected:
    void modifyObject(QVariant& value, const Object& object) override;
};

} // namespace Qvx
