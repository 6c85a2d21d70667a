#pragma once

// The camera of one stroke copy, made once from a view and a projection matrix and never changed.
//
// A plain value; any thread.

#include <Eigen/Core>

namespace Qvx::PaintEngine {

struct alignas(16) EngineStrokeView
{
    Eigen::Matrix4f view = Eigen::Matrix4f::Identity();
    Eigen::Matrix4f inverseView = Eigen::Matrix4f::Identity();
    Eigen::Matrix4f projection = Eigen::Matrix4f::Identity();
    // Clip coordinates back to world space.
    Eigen::Matrix4f inverseViewProjection = Eigen::Matrix4f::Identity();
    // projection(3, 3) == 0 exactly; an orthographic projection has 1 there.
    bool perspective = false;
    // The direction the camera looks along, in world space.
    Eigen::Vector3f viewDirection = Eigen::Vector3f(0, 0, -1);
    Eigen::Vector3f eye = Eigen::Vector3f::Zero();

    EngineStrokeView() = default;
    EngineStrokeView(const Eigen::Matrix4f& viewMatrix, const Eigen::Matrix4f& projectionMatrix);
};

// Normalised screen units covered by one object-space unit at the depth of `position`, seen through `camera`;
// a size in viewport units divided by it gives object units.
float viewportScale(const EngineStrokeView& camera, const Eigen::Vector3f& position);

} // namespace Qvx::PaintEngine
