#include "k7script/src/DocumentTrees.h"

namespace Qvx {

namespace {
struct Builders
{
    DocumentTreeBuilder structure;
    DocumentTreeBuilder blendingModes;
};

Builders& builders()
{
    static Builders installed;
    return installed;
}
} // namespace

void setDocumentTreeBuilders(DocumentTreeBuilder structure, DocumentTreeBuilder blendingModes)
{
    builders() = Builders { std::move(structure), std::move(blendingModes) };
}

QVariant documentStructureTree(const Object& document)
{
    return builders().structure ? builders().structure(document) : QVariant();
}

QVariant blendingModeTree(const Object& object)
{
    return builders().blendingModes ? builders().blendingModes(object) : QVariant();
}

} // namespace Qvx
