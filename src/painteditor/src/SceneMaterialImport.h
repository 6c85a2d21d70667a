#pragma once

// A texture set made for a material of a glTF mesh starts with that material's look: a fill layer "Imported
// textures" whose sources are the material's maps split into the document's channels, and above it a fill layer
// "Multiply factors" that multiplies those channels by the material's constant factors. The maps become image
// resources of the project. The document is edited directly, without undo: the import is part of making the
// texture set. Failures of single maps are logged as warnings on "Load textures from scene" and skipped.
//
// GUI thread; the scene resource's read lock is held for the whole call.
#include <functional>

namespace Qvx {

class AbstractResource;
class K7PaintProject;
class Object;
class ResourceScene;
struct SceneMaterial;

// Nothing unless the scene came from a ".gltf" file (any case; ".glb" is not read) and holds a material with the
// texture set's "sceneMaterialUID".
void importSceneMaterialLayers(const Object& textureSet, AbstractResource* scene, K7PaintProject* project);

// The scene synchroniser's hook for new texture sets (SceneSynchronizer::Context::importMaterialLayers): the
// import with the scene and the project current at each call; nothing while either is null.
std::function<void(const Object& textureSet, const SceneMaterial& material)> sceneMaterialLayersHook(
    std::function<ResourceScene*()> scene, std::function<K7PaintProject*()> project);

} // namespace Qvx
