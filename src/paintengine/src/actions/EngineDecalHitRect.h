#pragma once

// A dragged decal rectangle: in the 3-D view every triangle inside or crossing the frustum the rectangle cuts
// out of the view (back faces and hidden faces too, at any depth), in the UV view every triangle whose UV
// triangle overlaps it; a rectangle of zero width or height picks nothing.

#include "paintengine/src/actions/EngineDecalHitBase.h"

#include <array>

namespace Qvx::PaintData {
class DataDecalHitRect;
}

namespace Qvx::PaintEngine {

class EngineDecalHitRect : public EngineDecalHitBase
{
public:
    EngineDecalHitRect(EngineObjectBase* owner, PaintData::DataObjectBase* copy);

    void emitHit(EngineDecalConsumerBase& consumer) override;

    const PaintData::DataDecalHitRect& rect() const;

    // The matrix mapping the window rectangle [lo, hi] (normalised window coordinates) onto the whole device
    // square.
    static Eigen::Matrix4f pickMatrix(const Eigen::Vector2f& lo, const Eigen::Vector2f& hi);
    // The four side planes of -w <= x <= w, -w <= y <= w of the clip coordinates Q (p, 1), each (n, d) with
    // n . p + d <= 0 inside.
    static std::array<Eigen::Vector4f, 4> sidePlanes(const Eigen::Matrix4f& q);
};

} // namespace Qvx::PaintEngine
