#pragma once

#include <cstdint>

namespace Qvx {

class DynamicValue;

// The caller's context for one document being read (a loader derives its own); every migration step receives it
// unchanged. Serializers neither own nor inspect it.
class DataSerializerUserData
{
public:
    DataSerializerUserData() = default;
    DataSerializerUserData(const DataSerializerUserData&) = delete;
    DataSerializerUserData& operator=(const DataSerializerUserData&) = delete;
    virtual ~DataSerializerUserData() = default;
};

// One migration step of a versioned serializer: rewrites a decoded tree in place from sourceVersion() to the next
// version. Step classes are named after their serializer with the source version appended
// (_CameraSerializer_0, _CameraSerializer_1, ...) and hold no state.
class IDataUpdater
{
public:
    IDataUpdater() = default;
    IDataUpdater(const IDataUpdater&) = delete;
    IDataUpdater& operator=(const IDataUpdater&) = delete;
    virtual ~IDataUpdater() = default;

    // `userData` may be null.
    virtual void update(DynamicValue& tree, DataSerializerUserData* userData) = 0;
    virtual uint32_t sourceVersion() const = 0;
};

} // namespace Qvx
