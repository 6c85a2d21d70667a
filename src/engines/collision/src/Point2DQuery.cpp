/*
 * Finds the triangles that contain a 2D point, one point or a batch at a time. Model queries reset
 * the shared state in begin, then use the lone triangle, the point index or the tree walk, and all
 * of these end in recordHit. The plain tree query runs its own loop and lists the triangles of
 * matching leaves by box alone.
 */
#include "engines/collision/src/Point2DQuery.h"

#include "engines/collision/src/Overlap.h"

#include <cmath>

namespace Opcode {

const char* Point2DQuery::checkSettings() const
{
    if (flags_ & FlagNoPrimitiveTests)
        return "Skip primitive test not possible for Point2DQuery!";
    return nullptr;
}

// The last hit's face and weights are not reset, so they belong to this query only when hitCount_
// is above zero.
void Point2DQuery::begin(float x, float y)
{
    clearStatus();
    if (touched_)
        touched_->reset();
    hitCount_ = 0;
    point_[0] = x;
    point_[1] = y;
}

bool Point2DQuery::run(float x, float y, const Model* model)
{
    if (!setupModel(model))
        return false;
    begin(x, y);
    answer();
    return true;
}

bool Point2DQuery::run(const float* xy, std::uint32_t count, const Model* model, std::uint32_t* ends)
{
    if (!setupModel(model))
        return false;
    begin(0.f, 0.f);
    if (!model->hasSingleNode()) {
        auto hit = [this](std::uint32_t triangle, float u, float v) { recordHit(triangle, u, v); };
        auto done = [this, ends](std::size_t point) { ends[point] = hitCount_; };
        // Nothing is reset when hitsMany answers false, so the loop below, which starts again at
        // point 0, relies on no hit having been recorded by then.
        if (model->pointIndex().hitsMany(xy, count, hit, done))
            return true;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        point_[0] = xy[2 * i];
        point_[1] = xy[2 * i + 1];
        answer();
        // A running total: points with 2, 0 and 3 hits give ends of 2, 2 and 5, and the middle
        // point's range is empty.
        ends[i] = hitCount_;
    }
    return true;
}

void Point2DQuery::answer()
{
    if (model_->hasSingleNode()) {
        testTriangle(0);
    } else if (!model_->pointIndex().empty()) {
        // The same triangles in the same order as the tree walk, in fewer steps; the grid tests them itself.
        auto hit = [this](std::uint32_t triangle, float u, float v) { recordHit(triangle, u, v); };
        // When hits declines the point, visit only names candidate triangles, and each must still
        // pass testTriangle.
        if (!model_->pointIndex().hits(point_[0], point_[1], hit)) {
            auto test = [this](std::uint32_t triangle) { testTriangle(triangle); };
            model_->pointIndex().visit(point_[0], point_[1], test);
        }
    } else if (!model_->tree().empty()) {
        traverse(0);
    }
}

void Point2DQuery::testTriangle(std::uint32_t triangle)
{
    float u, v;
    if (pointInTriangle2D(point_[0], point_[1], mesh_->triangle(triangle), u, v))
        recordHit(triangle, u, v);
}

void Point2DQuery::recordHit(std::uint32_t triangle, float u, float v)
{
    ++hitCount_;
    flags_ |= FlagContact;
    hitFace_ = triangle;
    hitU_ = u;
    hitV_ = v;
    // The four words must keep this order and number, because readers find hit n at word 4 * n.
    if (touched_) {
        touched_->add(triangle);
        touched_->add(hitDistance_);
        touched_->add(u);
        touched_->add(v);
    }
}

void Point2DQuery::traverse(std::uint32_t index)
{
    // Bounds are closed and z is ignored, so a point on a box's border still enters it.
    auto enter = [this](const AABBNoLeafNode& node, std::uint32_t) {
        return std::abs(point_[0] - node.center[0]) <= node.extents[0]
            && std::abs(point_[1] - node.center[1]) <= node.extents[1];
    };
    auto leaf = [this](std::uint32_t triangle) { testTriangle(triangle); };
    model_->tree().walk(index, enter, leaf);
}

bool Point2DQuery::run(float x, float y, const AABBTree* tree, const MeshInterface* mesh, Container* output)
{
    if (!tree || tree->empty() || !mesh)
        return false;
    mesh_ = mesh;
    model_ = nullptr;
    // The output container stays set after the call, so later model queries write to it too unless
    // another is set.
    touched_ = output;
    begin(x, y);
    // Iterative walk: the stack holds node indices still to visit.
    std::uint32_t stack[64];
    std::uint32_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const AABBTreeNode* node = tree->node(stack[--depth]);
        if (std::abs(point_[0] - node->center[0]) > node->extents[0]
            || std::abs(point_[1] - node->center[1]) > node->extents[1])
            continue;
        if (node->isLeaf()) {
            flags_ |= FlagContact;
            for (std::uint32_t k = 0; k < node->primitiveCount; ++k) {
                ++hitCount_;
                if (touched_)
                    touched_->add(tree->primitives()[node->firstPrimitive + k]);
            }
            continue;
        }
        // Each inner node takes one entry off and puts two on, so the stack grows by one per
        // level. On this failure the hits already appended remain in the output.
        if (depth + 2 > 64)
            return false; // deeper than any median-split tree of 2^32 triangles
        // Pushed first so that the positive child is popped, and its whole subtree finished,
        // before the negative one.
        stack[depth++] = node->negativeChild();
        stack[depth++] = node->positiveChild();
    }
    return true;
}

} // namespace Opcode
