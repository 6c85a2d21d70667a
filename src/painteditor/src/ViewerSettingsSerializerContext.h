#pragma once

#include "data/src/IDataUpdater.h"

namespace Qvx {

// What a load of stored display settings hands back beside the settings: the viewer camera that settings
// saved before version 10 kept in their tool overlay record. The viewer settings document applies it to the
// project's default camera when hasLegacyCamera is set. One per load, on the loading thread.
class ViewerSettingsSerializerContext : public DataSerializerUserData
{
public:
    bool hasLegacyCamera = false;
    float cameraFOV = 0.f; // vertical field of view, in degrees
    float cameraFocus = 0.f; // focus distance
    float cameraAperture = 0.f;
};

} // namespace Qvx
