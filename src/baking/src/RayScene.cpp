/*
 * Builds an Embree scene from triangle arrays and traces single rays against it. The constructor
 * copies the arrays, registers filterCandidate on the geometry and commits; a failure is kept as
 * text for isValid and error. For each ray, intersect copies the ray's filter settings into a
 * FilterContext, which Embree passes back to filterCandidate for each candidate hit. Callers reset
 * a BakeRay, set its filter fields and then trace it.
 */
#include "baking/src/RayScene.h"

#include <cstring>
#include <limits>
#include <vector>

namespace Qvx::Baking {

namespace {

// The filter's view of the ray's own fields: Embree hands the filter the context, not the ray record.
struct FilterContext
{
    // Must stay the first member: Embree is given the address of this field, and the filter casts
    // it back to the whole struct.
    RTCIntersectContext context;
    std::uint8_t ignoreBackface;
    std::uint8_t hasMeshId;
    std::int32_t meshId;
};

void filterCandidate(const RTCFilterFunctionNArguments* args)
{
    const auto* own = reinterpret_cast<const FilterContext*>(args->context);
    const auto* meshIds = static_cast<const std::int32_t*>(args->geometryUserPtr);
    for (unsigned i = 0; i < args->N; ++i) {
        // Embree marks a live candidate with -1. Setting it to 0 rejects the hit, and the
        // traversal goes on.
        if (args->valid[i] != -1)
            continue;
        const unsigned primitive = RTCHitN_primID(args->hit, args->N, i);
        // Identifiers are looked up by triangle index. A scene built without them skips this test,
        // even for a ray that asks for a match.
        if (own->hasMeshId && meshIds && meshIds[primitive] != own->meshId) {
            args->valid[i] = 0;
            continue;
        }
        if (own->ignoreBackface) {
            // n = (p0 - p1) x (p2 - p0) = -Ng.
            const float facing = -(RTCRayN_dir_x(args->ray, args->N, i) * RTCHitN_Ng_x(args->hit, args->N, i)
                + RTCRayN_dir_y(args->ray, args->N, i) * RTCHitN_Ng_y(args->hit, args->N, i)
                + RTCRayN_dir_z(args->ray, args->N, i) * RTCHitN_Ng_z(args->hit, args->N, i));
            // The sign alone matters, so the normal need not be unit length. For Ng = (0, 0, 1), a
            // ray along (0, 0, -1) gives 1 and is kept, one along (0, 0, 1) gives -1 and is
            // dropped; an edge-on 0 is kept.
            if (facing < 0.f)
                args->valid[i] = 0;
        }
    }
}

} // namespace

// Needed before each trace, even when a ray is reused: the last hit has shortened tfar, and a miss
// leaves the hit fields as they were, so a stale geometry id would look like a hit. The filter
// fields ignoreBackface, hasMeshId and meshId are left alone.
void BakeRay::reset(const float origin[3], const float direction[3], float tnear, float tfarValue)
{
    RTCRay& ray = rayHit.ray;
    ray.org_x = origin[0];
    ray.org_y = origin[1];
    ray.org_z = origin[2];
    ray.dir_x = direction[0];
    ray.dir_y = direction[1];
    ray.dir_z = direction[2];
    ray.tnear = tnear;
    ray.tfar = tfarValue;
    ray.time = 0.f;
    ray.mask = std::numeric_limits<unsigned>::max();
    ray.id = 0;
    ray.flags = 0;
    RTCHit& hit = rayHit.hit;
    hit.Ng_x = hit.Ng_y = hit.Ng_z = 0.f;
    hit.u = hit.v = 0.f;
    hit.primID = RTC_INVALID_GEOMETRY_ID;
    hit.geomID = RTC_INVALID_GEOMETRY_ID;
    hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
}

struct RayScene::Impl_
{
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    std::vector<std::int32_t> meshIds;
    QString error;
};

RayScene::RayScene(const float* vertices, std::uint32_t vertexCount, const std::uint32_t* triangles,
    std::uint32_t triangleCount, const std::int32_t* meshIds)
    : impl_(std::make_unique<Impl_>())
{
    impl_->device = rtcNewDevice(nullptr);
    if (!impl_->device) {
        // With no device to ask, a null argument returns the error of the failed creation.
        impl_->error
            = QStringLiteral("the ray casting device could not be made (error %1)").arg(rtcGetDeviceError(nullptr));
        return;
    }
    impl_->scene = rtcNewScene(impl_->device);
    RTCGeometry geometry = rtcNewGeometry(impl_->device, RTC_GEOMETRY_TYPE_TRIANGLE);
    // Without vertices or triangles nothing is attached; the scene is still committed, and rays
    // simply miss.
    if (vertexCount > 0 && triangleCount > 0) {
        // The stride of four floats matches the input, so one memcpy fills the buffer while Embree
        // reads three floats of each vertex.
        auto* vertexBuffer = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 4 * sizeof(float), vertexCount));
        auto* indexBuffer = static_cast<std::uint32_t*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(std::uint32_t), triangleCount));
        if (vertexBuffer && indexBuffer) {
            std::memcpy(vertexBuffer, vertices, std::size_t(vertexCount) * 4 * sizeof(float));
            std::memcpy(indexBuffer, triangles, std::size_t(triangleCount) * 3 * sizeof(std::uint32_t));
        }
        if (meshIds)
            impl_->meshIds.assign(meshIds, meshIds + triangleCount);
        // Embree keeps just the pointer, so the identifiers live in Impl_ and must not be
        // reallocated while rays are traced.
        rtcSetGeometryUserData(geometry, impl_->meshIds.empty() ? nullptr : impl_->meshIds.data());
        rtcSetGeometryIntersectFilterFunction(geometry, &filterCandidate);
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(impl_->scene, geometry);
    }
    // Drops the constructor's own reference; an attached geometry is kept alive by the scene.
    rtcReleaseGeometry(geometry);
    rtcCommitScene(impl_->scene);
    // Collects an error from any of the calls above, including a buffer that could not be
    // allocated and whose copy was skipped.
    const RTCError failure = rtcGetDeviceError(impl_->device);
    if (failure != RTC_ERROR_NONE)
        impl_->error = QStringLiteral("the ray casting scene could not be built (error %1)").arg(failure);
}

RayScene::~RayScene()
{
    // The handles are null when the constructor stopped early. The identifiers outlast the scene
    // that points at them, because impl_ is destroyed after this body.
    if (impl_->scene)
        rtcReleaseScene(impl_->scene);
    if (impl_->device)
        rtcReleaseDevice(impl_->device);
}

bool RayScene::isValid() const
{
    return impl_->scene && impl_->error.isEmpty();
}

QString RayScene::error() const
{
    return impl_->error;
}

void RayScene::intersect(BakeRay& ray) const
{
    // Local to the call, so concurrent rays share no filter state. The scene must be valid, which
    // isValid tells.
    FilterContext context;
    rtcInitIntersectContext(&context.context);
    context.ignoreBackface = ray.ignoreBackface;
    context.hasMeshId = ray.hasMeshId;
    context.meshId = ray.meshId;
    rtcIntersect1(impl_->scene, &context.context, &ray.rayHit);
}

} // namespace Qvx::Baking
