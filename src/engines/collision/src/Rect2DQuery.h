#pragma once

#include "engines/collision/src/Collider.h"

#include <cstdint>

namespace Opcode {

// Which triangles of a flat model (z ignored) touch a rectangle given as centre and half extents. Found
// triangles are appended to the output container, one index each; nodes lying wholly inside the rectangle
// are reported whole, untested.
class Rect2DQuery final : public VolumeCollider
{
public:
    // False when the model or its mesh interface is missing (the output is left untouched).
    bool run(Container* output, float centerX, float centerY, float halfX, float halfY, const Model* model);

private:
    void traverse(std::uint32_t node);
    void testTriangle(std::uint32_t triangle);
    void testSingleTriangle();

    float center_[2] = {};
    float halfExtents_[2] = {};
};

} // namespace Opcode
