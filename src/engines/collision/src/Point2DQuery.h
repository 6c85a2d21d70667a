#pragma once

#include "engines/collision/src/AABBTree.h"
#include "engines/collision/src/Collider.h"

#include <cstdint>

namespace Opcode {

// Which triangles of a flat model (a UV layout: z ignored) contain a point. Every triangle found is counted
// and, when an output container is set, appended as four words: triangle index, a distance slot (0, not
// meaningful), u and v (weights of corners 1 and 2), in tree order. Primitive tests cannot be skipped.
class Point2DQuery final : public Collider
{
public:
    const char* checkSettings() const override;

    // May be null: hits are then only counted.
    void setTouchedPrimitives(Container* container) { touched_ = container; }
    Container* touchedPrimitives() const { return touched_; }

    // False when the model or its mesh interface is missing (the output is left untouched).
    bool run(float x, float y, const Model* model);
    // Answers `count` points (x, y pairs of `xy`) one after the other, each exactly as `run(x, y, model)` does,
    // in less time than one run each: their records follow one another in the container, and `ends[i]` is the
    // number of hits of points 0 to i (point i's records are those from ends[i - 1] to ends[i]). hitCount and
    // the contact flag are the batch's, hitFace, hitU and hitV its last hit. False when the model or its mesh
    // interface is missing (the output and `ends` are left untouched).
    bool run(const float* xy, std::uint32_t count, const Model* model, std::uint32_t* ends);
    // Over a plain AABB tree whose nodes list their triangles: every leaf containing the point appends all of
    // its triangles, one word each, untested. False without a tree or mesh.
    bool run(float x, float y, const AABBTree* tree, const MeshInterface* mesh, Container* output);

    std::uint32_t hitCount() const { return hitCount_; }
    std::uint32_t hitFace() const { return hitFace_; }
    float hitU() const { return hitU_; }
    float hitV() const { return hitV_; }

private:
    void begin(float x, float y);
    void answer();
    void testTriangle(std::uint32_t triangle);
    void recordHit(std::uint32_t triangle, float u, float v);
    void traverse(std::uint32_t node);

    float point_[2] = {};
    std::uint32_t hitFace_ = 0;
    float hitDistance_ = 0.f;
    float hitU_ = 0.f;
    float hitV_ = 0.f;
    Container* touched_ = nullptr;
    std::uint32_t hitCount_ = 0;
};

} // namespace Opcode
