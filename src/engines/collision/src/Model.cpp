#include "engines/collision/src/Model.h"

namespace Opcode {

bool Model::build(const ModelCreate& create)
{
    meshInterface_ = create.meshInterface;
    singleNode_ = false;
    tree_ = AABBNoLeafTree();
    pointIndex_ = PointIndex2D();
    rayIndex_ = RayIndex();
    original_ = AABBTree();
    if (!meshInterface_ || !create.noLeaf || !meshInterface_->isValid())
        return false;
    if (meshInterface_->triangleCount() == 1) {
        singleNode_ = true;
        return true;
    }
    AABBTree plain;
    if (!plain.build(*meshInterface_, 1, create.parallel) || !tree_.build(plain, create.parallel))
        return false;
    // Without the index (too deep a tree, or out of memory) 2D point queries walk the tree, with the same
    // answers.
    if (create.flat)
        pointIndex_.build(tree_, *meshInterface_, create.parallel);
    else
        rayIndex_.build(tree_, *meshInterface_); // without it (too deep a tree, out of memory) rays walk the tree

    if (create.keepOriginal)
        original_ = std::move(plain);
    return true;
}

} // namespace Opcode
