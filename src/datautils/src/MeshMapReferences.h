#pragma once

// The mesh-map references of layers that move between texture sets: on the way out they become alias URLs, on
// the way in the aliases are resolved against the receiving texture set's maps (a usage it has no map of stays
// an alias). Usages are taken in order, ID to Normal. Without a modifier the edits apply at once, unrecorded.

#include "data/src/Object.h"
#include "datautils/src/MeshMapUsage.h"

#include <QString>
#include <functional>

namespace Qvx {

class DataModifier;

using MeshMapUrlFunction = std::function<QString(const MeshMapUsage&)>;

// For each usage, rewrites under `object` the bitmaps holding `from(usage)` to `to(usage)`.
void replaceLayerMeshMapUrls(
    const Object& object, DataModifier* modifier, const MeshMapUrlFunction& from, const MeshMapUrlFunction& to);
// Aliases become `material`'s maps.
void updateLayerMeshMaps(const Object& layer, const Object& material, DataModifier* modifier = nullptr);
// `material`'s maps become aliases.
void aliasLayerMeshMaps(const Object& layer, const Object& material, DataModifier* modifier = nullptr);
// The same for any object tree, a tool saved as a preset among them: its references to `material`'s mesh maps
// become generic, so that the preset finds the maps of whichever texture set it is used on.
inline void makeMeshMapsGeneric(const Object& tree, const Object& material, DataModifier* modifier = nullptr)
{
    aliasLayerMeshMaps(tree, material, modifier);
}

} // namespace Qvx
