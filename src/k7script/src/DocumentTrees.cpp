/*
 * Each call runs a fresh modifier over the given object and returns the variant it filled, which
 * stays invalid if the modifier puts nothing there.
 */
#include "k7script/src/DocumentTrees.h"

#include "k7script/src/BlendingModeToVariantModifier.h"
#include "k7script/src/DocumentStructureToVariantModifier.h"

namespace Qvx {

QVariant documentStructureTree(const Object& document)
{
    QVariant tree;
    DocumentStructureToVariantModifier().buildTree(tree, document);
    return tree;
}

QVariant blendingModeTree(const Object& object)
{
    QVariant tree;
    BlendingModeToVariantModifier().buildTree(tree, object);
    return tree;
}

} // namespace Qvx
