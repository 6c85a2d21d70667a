#pragma once

// The versioned binary form of the camera settings: written at version 2; older data is lifted through one step
// per version (Qvx::_CameraSerializer_N lifts version N to N + 1) before it becomes records. The steps are
// registered before main and the serializer is created on first use, safely from any thread.

#include "data/src/IDataSerializer.h"

#include <cstdint>

namespace Qvx {

class CameraSerializer final : public IDataSerializer
{
public:
    static CameraSerializer& instance();

    uint32_t version() const override;

private:
    CameraSerializer() = default;
};

// Version 0 had neither `features` nor `aspectRatio`.
class _CameraSerializer_0 final : public IDataUpdater
{
public:
    void update(DynamicValue& root, DataSerializerUserData* context) override;
    uint32_t sourceVersion() const override { return 0; }
};

// Version 1 kept a sensor width, an aspect ratio and an orthographic width; version 2 keeps the film size and
// the orthographic height.
class _CameraSerializer_1 final : public IDataUpdater
{
public:
    void update(DynamicValue& root, DataSerializerUserData* context) override;
    uint32_t sourceVersion() const override { return 1; }
};

} // namespace Qvx
