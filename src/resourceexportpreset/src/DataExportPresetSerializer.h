#pragma once

// The versioned binary form of user export presets (".tlexp"): data version 2. Presets of version 1 named the
// normal map of OpenGL orientation "Normal"; the lift renames it.

#include "data/src/IDataSerializer.h"

#include <cstdint>

namespace Qvx {

class DataExportPresetSerializer final : public IDataSerializer
{
public:
    // The single serializer, created on first use (thread-safe); its steps are added before main.
    static DataExportPresetSerializer& instance();

    // The number of registered steps, 2.
    uint32_t version() const override;

private:
    DataExportPresetSerializer() = default;
};

// Version 0 to 1: nothing changes.
class _DataExportPresetSerializer_0 final : public IDataUpdater
{
public:
    void update(DynamicValue& root, DataSerializerUserData* userData) override;
    uint32_t sourceVersion() const override { return 0; }
};

// Version 1 to 2: a channel of map-id type 2 whose map id is exactly "Normal" gets "Normal_OpenGL".
class _DataExportPresetSerializer_1 final : public IDataUpdater
{
public:
    void update(DynamicValue& root, DataSerializerUserData* userData) override;
    uint32_t sourceVersion() const override { return 1; }
};

} // namespace Qvx
