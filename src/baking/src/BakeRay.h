#pragma once

// The ray record of the detail bakers: Embree's single ray and hit, followed by what the intersection filter
// reads (whether to drop back faces, whether and which mesh identifier a hit must carry).

#include <cstdint>
#include <embree3/rtcore.h>

namespace Qvx::Baking {

struct BakeRay
{
    RTCRayHit rayHit;
    std::uint8_t ignoreBackface = 0;
    std::uint8_t hasMeshId = 0;
    std::int32_t meshId = 0;

    // A ray from origin along direction (not normalised), between tnear and tfar, with no hit yet.
    void reset(const float origin[3], const float direction[3], float tnear, float tfar);
    float tfar() const { return rayHit.ray.tfar; }
    bool hasHit() const { return rayHit.hit.geomID != RTC_INVALID_GEOMETRY_ID; }
};

} // namespace Qvx::Baking
