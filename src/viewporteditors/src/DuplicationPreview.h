#pragma once

// One dot where each duplicate of the brush cursor lands while symmetry is on, in the 3D view and in the UV
// view: dot k follows the cursor ray turned k times by the inverse of the duplicate matrix to where it meets
// the paintable mesh. Placed before every viewer draw; the dot entities and renderables are rebuilt only when
// the duplicate count changes. GUI thread only, inside the viewport's world.

#include "data/src/DataType.h"

#include <Eigen/Core>
#include <memory>

namespace Qvx {

namespace ecs {
struct ViewerAboutToDrawEvent;
struct World;
} // namespace ecs
using ecs::ViewerAboutToDrawEvent;

enum class DuplicationPreviewMode
{
    Hidden = 0,
    HiddenWhilePainting = 1,
    Always = 2,
};

class DuplicationPreview
{
public:
    explicit DuplicationPreview(ecs::World& world);
    ~DuplicationPreview();

    // With the duplication's count and step matrix while symmetry is on, 0 and the identity otherwise.
    void update(unsigned count, const Eigen::Matrix4f& duplicate, const ViewerAboutToDrawEvent& event);
    void setColor(const PaintData::Float3& color);
    void setMode(DuplicationPreviewMode mode);

    // For the editor's checks: the dots of each list, their visibility and placement.
    unsigned dotCount() const;
    bool isSceneDotVisible(unsigned index) const;
    Eigen::Vector3f sceneDotPosition(unsigned index) const;
    int sceneDotMode(unsigned index) const;
    bool isUvDotVisible(unsigned index) const;
    Eigen::Vector2f uvDotPosition(unsigned index) const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
