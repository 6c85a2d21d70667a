/*
 * Keeps a maker and a cached texture for each mesh-map slot, so a texture is made only when a view
 * asks for it, and translates mesh-map usages into those slots.
 */
#include "export/src/View2DRenderDelegate.h"

namespace Qvx {

void View2DTextures::setMeshMapSlot(int slot, MeshMapMaker maker)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    makers_[std::size_t(slot)] = std::move(maker);
    // Drops the former maker's texture, so the next `meshMap` call asks the new maker.
    made_[std::size_t(slot)].reset();
}

bool View2DTextures::hasMeshMapSlot(int slot) const
{
    return slot >= 0 && slot < kSlotCount && bool(makers_[std::size_t(slot)]);
}

OGLHelpers::SharedTexture View2DTextures::meshMap(int slot)
{
    if (!hasMeshMapSlot(slot))
        return OGLHelpers::SharedTexture();
    OGLHelpers::SharedTexture& made = made_[std::size_t(slot)];
    // A maker that returned null is asked again on the next call.
    if (!made)
        made = makers_[std::size_t(slot)]();
    return made;
}

// Usages and slots are numbered differently: usage 0 is the ID map in slot 2, and usage 3 goes to
// slot 4.
int view2DSlotOfMeshMap(int usage)
{
    // AO, curvature, ID, normal, world-space normal, position, thickness.
    switch (usage) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 0:
        return 2;
    case 6:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    case 5:
        return 6;
    default:
        return -1;
    }
}

} // namespace Qvx
