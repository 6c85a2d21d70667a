#pragma once

// The host's renderer of the 2D view of a texture set, which the "View_2D" converted map is an image of. The
// export neither owns nor releases it. `render` is called on the GUI thread with the GUI thread's GL context
// current and the target bound as the colour attachment of the current framebuffer.

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglTexture.h"
#include "shaders/src/TextureCache.h"

#include <QMap>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace Qvx {

// The textures a 2D view shows for one stack: the rendered channels by channel type, and the texture set's
// mesh maps in slots 0 to 6 (AO, curvature, ID, normal, world-space normal, position, thickness), each made
// on first use.
class View2DTextures
{
public:
    using MeshMapMaker = std::function<OGLHelpers::SharedTexture()>;

    QString label; // the stack's
    QMap<uint32_t, OglUtils::OglTexture> channels;

    static constexpr int kSlotCount = 7;
    void setMeshMapSlot(int slot, MeshMapMaker maker);
    bool hasMeshMapSlot(int slot) const;
    // Made by the slot's maker on the first call; null for an empty slot.
    OGLHelpers::SharedTexture meshMap(int slot);

private:
    std::array<MeshMapMaker, kSlotCount> makers_ {};
    std::array<OGLHelpers::SharedTexture, kSlotCount> made_ {};
};

class View2DRenderDelegate
{
public:
    virtual ~View2DRenderDelegate() = default;
    // Draws the 2D view of the texture set of `sceneMaterialUid` into the bound framebuffer, whose colour
    // target is `target`.
    virtual void render(OglUtils::OglContextData& contextData, const OglUtils::OglTexture& target,
        uint64_t sceneMaterialUid, View2DTextures& textures)
        = 0;
};

// The mesh-map slot of a usage in a 2D view's textures; -1 for a value that is no usage.
int view2DSlotOfMeshMap(int usage);

} // namespace Qvx
