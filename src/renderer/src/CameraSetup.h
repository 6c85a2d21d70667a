#pragma once

#include "renderer/src/Camera.h"

#include <cstdint>

namespace Qvx {
namespace ecs {
class ScopedEntity;
}

namespace K7Renderer {

// Makes the entity a 2D camera: a default Camera, Mask(bits) added or overwritten, Transform2D reset.
void setupCamera2D(ecs::ScopedEntity& entity, std::uint32_t bits);
// Makes the entity a 3D camera: a default Camera, Mask(bits) added or overwritten, Transform reset.
void setupCamera3D(ecs::ScopedEntity& entity, std::uint32_t bits);

inline void addCamera2D(ecs::ScopedEntity& entity, std::uint32_t bits)
{
    setupCamera2D(entity, bits);
}
inline void addCamera3D(ecs::ScopedEntity& entity, std::uint32_t bits)
{
    setupCamera3D(entity, bits);
}

// OpenGL perspective projection; fovY in radians (vertical). Width and height are those of the near plane.
ecs::CameraProjection makePerspective(float fovY, float aspect, float zNear, float zFar);
ecs::CameraProjection makeOrthographic(float left, float right, float bottom, float top, float zNear, float zFar);
// A perspective from the near-plane extents whose depth runs the other way: clip w is 1 - z, so normalised depth
// falls from n / (n + 1) at the near plane to -f / (f + 1) at the far plane. The material picker draws with it.
// The world transform of a camera at `eye` looking at `centre`, with +y up (x right, z back towards the eye).
Eigen::Matrix4f cameraLookingAt(const Eigen::Vector3f& eye, const Eigen::Vector3f& centre = Eigen::Vector3f::Zero());

ecs::CameraProjection makeFrustum(float left, float right, float bottom, float top, float zNear, float zFar);

} // namespace K7Renderer
} // namespace Qvx
