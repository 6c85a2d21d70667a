#pragma once

#include <cstdint>

namespace Qvx {
namespace ecs {

// The mask bits every user of the world shares. The two viewer bits equal the viewer kinds.
enum MaskBit : std::uint32_t
{
    Viewer2D = 1,
    Viewer3D = 2,
    Scene3D = 4,
    Scene2D = 8,
    Overlay3D = 16,
    Overlay2D = 32,
    // Filters of the viewport editors and of the place-on-mesh handle; default-mask entities match them.
    EditorPickFilter = 64,
    PlaceOnMeshPickFilter = 256,
    // The first bit handed out by Mask::allocateBit.
    FirstAllocatedBit = 512,
};

// The viewer kinds, as viewer events carry them.
enum ViewerKind : std::int32_t
{
    ViewerKind2D = 1,
    ViewerKind3D = 2,
};

// Which cameras see an entity (bits shared with the camera's own mask) and whether it is drawn and picked at all.
struct Mask
{
    Mask() = default;
    explicit Mask(std::uint32_t maskBits)
        : bits(maskBits)
    {
    }

    bool enabled = true;
    std::uint32_t bits = 0xFFFFFFFFu;

    // Hands out the next private render-layer bit: 512, then 1024, ... Called from static initialisation
    // only; not synchronised.
    static std::uint32_t allocateBit();
};

// The bits of the gizmos and overlays a viewer of the kind routes input to: 40 for the 2D viewer, 20 for the
// 3D viewer, 0 for any other kind.
constexpr std::uint32_t interactiveFilter(std::int32_t viewerKind)
{
    return viewerKind == ViewerKind2D ? (Scene2D | Overlay2D) : viewerKind == ViewerKind3D ? (Scene3D | Overlay3D) : 0u;
}

} // namespace ecs
} // namespace Qvx
