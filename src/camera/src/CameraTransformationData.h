#pragma once

#include "data/src/DataObjectBase.h"
#include "data/src/DataReflection.h"
#include "data/src/DataType.h"

#include <cstdint>

namespace Qvx {

// How a camera projects the scene.
enum class CameraType : int32_t
{
    Perspective = 0,
    Orthographic = 1,
};

// `features` bit 0: the film size is the camera's real gate, not the default film.
constexpr uint32_t kCameraHasFilmGate = 1;

// The default film, 4:3, in millimetres; its height is also the fallback of imports and upgrades.
constexpr float kDefaultFilmWidth = 20.7264f;
constexpr float kDefaultFilmHeight = 15.5448f;

// One camera: where it stands, where it looks (a unit quaternion x, y, z, w), its lens and film in millimetres,
// its focus for depth of field. A new one looks along −Z from the origin through a 50° vertical field of view.
class CameraTransformationData : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(CameraTransformationData)
    CameraTransformationData();

    PaintData::ByteArray label; // UTF-8; a scene camera's name in the mesh scene, its key when imported again
    CameraType type = CameraType::Perspective;
    PaintData::Float3 position = PaintData::Float3::Zero();
    PaintData::Float4 rotation = PaintData::Float4(0.f, 0.f, 0.f, 1.f);
    float focalLength = 0.f; // set by the constructor from the default field of view
    PaintData::Float2 filmSize = PaintData::Float2(kDefaultFilmWidth, kDefaultFilmHeight);
    float focusDistance = 2.5f;
    float aperture = 0.f;
    float orthographicHeight = 1.f;
    uint32_t features = 0;
};

} // namespace Qvx
