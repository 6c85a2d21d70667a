/*
 * Collects the triangles whose x, y projection touches a rectangle, by walking the model's no-leaf
 * tree. run() checks its input, keeps the rectangle and the output container in the object, then
 * starts the walk, or a separate path when the model has a single node. Nodes apart from the
 * rectangle are pruned, nodes wholly inside it are dumped whole, and triangles reached one by one
 * go through testTriangle().
 */
#include "engines/collision/src/Rect2DQuery.h"

#include "engines/collision/src/Overlap.h"

#include <algorithm>
#include <cmath>

namespace Opcode {

bool Rect2DQuery::run(Container* output, float centerX, float centerY, float halfX, float halfY, const Model* model)
{
    if (!setupModel(model) || !output)
        return false;
    resetCounters();
    clearStatus();
    center_[0] = centerX;
    center_[1] = centerY;
    halfExtents_[0] = halfX;
    halfExtents_[1] = halfY;
    touched_ = output;
    touched_->reset();
    if (model->hasSingleNode()) {
        testSingleTriangle();
    } else if (!model->tree().empty()) {
        traverse(0);
    }
    return true;
}

void Rect2DQuery::testTriangle(std::uint32_t triangle)
{
    if (!primitiveTests()) {
        report(triangle); // a leaf under a node that survived the prune
        return;
    }
    ++primitiveTests_;
    if (triangleRectOverlap2D(mesh_->triangle(triangle), center_, halfExtents_))
        report(triangle);
}

void Rect2DQuery::testSingleTriangle()
{
    if (primitiveTests()) {
        testTriangle(0);
        return;
    }
    // Untested, the only triangle counts when its box (the model's box) touches the rectangle.
    ++boxTests_;
    const VertexPointers corners = mesh_->triangle(0);
    float lo[2] = { corners.vertex[0]->x, corners.vertex[0]->y };
    float hi[2] = { lo[0], lo[1] };
    for (int k = 1; k < 3; ++k) {
        lo[0] = std::min(lo[0], corners.vertex[k]->x);
        lo[1] = std::min(lo[1], corners.vertex[k]->y);
        hi[0] = std::max(hi[0], corners.vertex[k]->x);
        hi[1] = std::max(hi[1], corners.vertex[k]->y);
    }
    // Inclusive comparisons: a box that only shares an edge with the rectangle still counts.
    if (lo[0] <= center_[0] + halfExtents_[0] && hi[0] >= center_[0] - halfExtents_[0]
        && lo[1] <= center_[1] + halfExtents_[1] && hi[1] >= center_[1] - halfExtents_[1])
        report(0);
}

void Rect2DQuery::traverse(std::uint32_t index)
{
    auto enter = [this](const AABBNoLeafNode& node, std::uint32_t nodeIndex) {
        ++boxTests_;
        // Apart on an axis when the centres lie farther apart than both half sizes together: a
        // node at 5 with extent 1 misses a rectangle at 0 with half extent 3, since 5 > 4.
        if (std::abs(center_[0] - node.center[0]) > node.extents[0] + halfExtents_[0]
            || std::abs(center_[1] - node.center[1]) > node.extents[1] + halfExtents_[1])
            return false;
        if (center_[0] - halfExtents_[0] <= node.center[0] - node.extents[0]
            && node.center[0] + node.extents[0] <= center_[0] + halfExtents_[0]
            && center_[1] - halfExtents_[1] <= node.center[1] - node.extents[1]
            && node.center[1] + node.extents[1] <= center_[1] + halfExtents_[1]) {
            // Returning false after the dump keeps the walk from descending and reporting the same
            // triangles again.
            dump(nodeIndex); // wholly inside: every triangle under it, untested
            return false;
        }
        return true;
    };
    auto leaf = [this](std::uint32_t triangle) { testTriangle(triangle); };
    model_->tree().walk(index, enter, leaf);
}

} // namespace Opcode
