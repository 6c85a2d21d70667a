#pragma once

#include "engines/collision/src/AABBNoLeafTree.h"
#include "engines/collision/src/MeshInterface.h"
#include "engines/collision/src/PointIndex2D.h"
#include "engines/collision/src/RayIndex.h"

#include <cstddef>

namespace Opcode {

// How to build a model.
struct ModelCreate
{
    const MeshInterface* meshInterface = nullptr;
    bool noLeaf = true; // the only tree kind this kit builds: one triangle per leaf, leaves folded in
    bool keepOriginal = false; // keep the plain tree the no-leaf tree is made from
    bool flat = false; // queried by 2D points (a UV layout): also build the point index those queries walk
    ParallelFor parallel; // runs parts of the build on other threads; none: all on the calling one
};

// A collision model: a mesh interface and the no-leaf AABB tree over its triangles. A model of exactly one
// triangle is a single node without a tree. Built once, then read-only: several colliders may query it at
// once from several threads.
class Model
{
public:
    Model() = default;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Builds over the mesh. False (a model with no tree, which finds nothing) for an invalid mesh or settings;
    // the mesh interface is kept either way.
    bool build(const ModelCreate& create);

    const MeshInterface* meshInterface() const { return meshInterface_; }
    bool hasSingleNode() const { return singleNode_; }
    const AABBNoLeafTree& tree() const { return tree_; }
    // Built for flat models only; empty otherwise.
    const PointIndex2D& pointIndex() const { return pointIndex_; }
    // Built for models in space only (rays are cast into those); empty otherwise.
    const RayIndex& rayIndex() const { return rayIndex_; }
    // The plain tree, kept only when asked for at build time.
    const AABBTree* originalTree() const { return original_.empty() ? nullptr : &original_; }
    // True when a query has anything to visit: a single triangle or a tree.
    bool isBuilt() const { return singleNode_ || !tree_.empty(); }
    std::size_t memoryBytes() const
    {
        return tree_.memoryBytes() + pointIndex_.memoryBytes() + rayIndex_.memoryBytes() + original_.memoryBytes();
    }

private:
    const MeshInterface* meshInterface_ = nullptr;
    bool singleNode_ = false;
    AABBNoLeafTree tree_;
    PointIndex2D pointIndex_;
    RayIndex rayIndex_;
    AABBTree original_;
};

} // namespace Opcode
