#pragma once

// The cameras of a project's mesh scene into its camera settings: the scene cameras made to match the mesh's
// cameras (removed, refilled or added, matched by name), or one camera refilled from the mesh camera of its label.
// Every edit goes through one macro of a modifier without undo: the commands apply together when it closes and
// make no undo entry. GUI thread; the caller of importSceneCamera holds the scene locked and loaded.

#include <QString>
#include <string>

struct aiCamera;
struct aiNode;

namespace Qvx {

class DataModifier;
class Object;
class ResourceScene;

enum SceneCameraParts : int
{
    ImportTransform = 1,
    ImportLens = 2,
};

// Makes the "sceneCameras" of the camera settings `root` match the mesh cameras of `scene`; nothing changes when
// the scene is not loaded (it is never loaded here). A selected camera that goes is replaced by the default one.
void importSceneCameras(const Object& root, ResourceScene* scene);

// Refills `camera` from the first mesh camera whose name equals its label; false, with nothing changed, when
// there is none. `parts`: ImportTransform, ImportLens or both.
bool importSceneCamera(const Object& camera, ResourceScene* scene, int parts);

// Label, type 0 and the placement, from the camera record in the space of `node` (its own matrix only, not its
// parents'; the identity when null).
void importSceneCameraTransform(
    const Object& camera, const aiCamera& record, const aiNode* node, DataModifier& modifier);

// Label, projection and, for a scene radius > 0, film, focus, aperture, features and focal length.
void importSceneCameraLens(const Object& camera, ResourceScene* scene, const aiCamera& record, DataModifier& modifier);

// What the lens part reads of a mesh camera. Assimp's record has neither a projection nor a film width: a
// positive orthographic width makes it orthographic, and its film width is 0 (the default film).
struct SceneCameraLens
{
    std::string name; // the bytes of the record's name
    bool orthographic = false;
    float horizontalFov = 0.f; // radians
    float aspect = 0.f; // width / height; 0 unknown
    float filmWidth = 0.f; // millimetres; 0 unknown
    float orthographicWidth = 0.f; // scene units
};
SceneCameraLens sceneCameraLens(const aiCamera& record);
// The lens part over `radius`, the scene's radius before normalisation.
void importSceneCameraLens(const Object& camera, float radius, const SceneCameraLens& lens, DataModifier& modifier);

// Depth first, the node before its children: the first node named `name`, or null.
const aiNode* findSceneNode(const aiNode* node, const QString& name);

} // namespace Qvx
