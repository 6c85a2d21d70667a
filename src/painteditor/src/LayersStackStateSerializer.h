#pragma once

// The versioned binary form of the layer-stack states: written at version 2. Version 0 named the stack
// "materialUid" and had no edition target; version 1 added "editionTargetUid"; version 2 renamed the stack
// "stackUid". Steps are registered before main; the serializer is made on first use.

#include "data/src/IDataSerializer.h"

#include <cstdint>

namespace Qvx {

class LayersStackStateSerializer final : public IDataSerializer
{
public:
    static LayersStackStateSerializer& instance();

    uint32_t version() const override;

private:
    LayersStackStateSerializer() = default;
};

// Every element of "states" gains "editionTargetUid" 0.
class _LayersStackStateSerializer_0 final : public IDataUpdater
{
public:
    void update(DynamicValue& root, DataSerializerUserData* userData) override;
    uint32_t sourceVersion() const override { return 0; }
};

// Every element of "states" has its "materialUid" renamed "stackUid".
class _LayersStackStateSerializer_1 final : public IDataUpdater
{
public:
    void update(DynamicValue& root, DataSerializerUserData* userData) override;
    uint32_t sourceVersion() const override { return 1; }
};

} // namespace Qvx
