/*
 * Copies a triangle mesh into an Embree scene as a single geometry and answers nearest-hit ray
 * queries on it. The constructor fills and attaches the geometry but leaves the scene uncommitted,
 * so commit() has to run before the first intersect(). The object owns the device and scene
 * handles until it is destroyed.
 */
#pragma once

#include "engines/collision/src/MeshInterface.h"

#include <embree3/rtcore.h>
#include <limits>
#include <optional>

// Embree 3 over the same triangles, as an independent nearest-hit oracle.
class EmbreeScene
{
public:
    EmbreeScene(const Opcode::Point* vertices, unsigned vertexCount, const Opcode::IndexedTriangle* triangles,
        unsigned triangleCount, RTCBuildQuality quality = RTC_BUILD_QUALITY_MEDIUM, const char* config = nullptr)
    {
        device_ = rtcNewDevice(config);
        scene_ = rtcNewScene(device_);
        rtcSetSceneBuildQuality(scene_, quality);
        RTCGeometry geometry = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), vertexCount));
        for (unsigned i = 0; i < vertexCount; ++i) {
            v[3 * i] = vertices[i].x;
            v[3 * i + 1] = vertices[i].y;
            v[3 * i + 2] = vertices[i].z;
        }
        auto* t = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), triangleCount));
        for (unsigned i = 0; i < triangleCount; ++i) {
            for (int k = 0; k < 3; ++k)
                t[3 * i + k] = triangles[i].v[k];
        }
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene_, geometry);
        // Attaching gave the scene its own reference, so dropping this one leaves the geometry
        // alive until the scene goes.
        rtcReleaseGeometry(geometry);
    }
    ~EmbreeScene()
    {
        rtcReleaseScene(scene_);
        rtcReleaseDevice(device_);
    }
    // A copy would hold the same two handles and release them a second time.
    EmbreeScene(const EmbreeScene&) = delete;
    EmbreeScene& operator=(const EmbreeScene&) = delete;

    void commit() { rtcCommitScene(scene_); }

    struct Hit
    {
        unsigned face;
        float distance, u, v;
    };
    std::optional<Hit> intersect(const Opcode::Point& origin, const Opcode::Point& direction) const
    {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rayHit {};
        rayHit.ray.org_x = origin.x;
        rayHit.ray.org_y = origin.y;
        rayHit.ray.org_z = origin.z;
        rayHit.ray.dir_x = direction.x;
        rayHit.ray.dir_y = direction.y;
        rayHit.ray.dir_z = direction.z;
        rayHit.ray.tnear = 0.f;
        rayHit.ray.tfar = std::numeric_limits<float>::infinity();
        rayHit.ray.mask = 0xFFFFFFFFu;
        // Left at zero, this would read as a hit on geometry 0, the id of the one attached above,
        // so a miss has to start from the invalid id.
        rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene_, &context, &rayHit);
        if (rayHit.hit.geomID == RTC_INVALID_GEOMETRY_ID)
            return std::nullopt;
        // Embree shortens tfar to the hit, measured in lengths of direction: with direction (0, 0,
        // -2), a plane 3 away gives 1.5.
        return Hit { rayHit.hit.primID, rayHit.ray.tfar, rayHit.hit.u, rayHit.hit.v };
    }

private:
    RTCDevice device_;
    RTCScene scene_;
};
