#pragma once

// The versioned binary form of the post-effect parameters: written at version 6; older data is lifted through
// one step per version (Qvx::_PostEffectsSerializer_N lifts version N to N + 1) before it becomes records. The
// steps are registered before main and the serializer is created on first use, safely from any thread.

#include "data/src/IDataSerializer.h"

#include <cstdint>

namespace Qvx {

class PostEffectsSerializer final : public IDataSerializer
{
public:
    static PostEffectsSerializer& instance();

    // Also the number of steps.
    uint32_t version() const override;

private:
    PostEffectsSerializer() = default;
};

#define QVX_POST_EFFECTS_STEP_CLASS_(N)                                                                                \
    class _PostEffectsSerializer_##N final : public IDataUpdater                                                       \
    {                                                                                                                  \
    public:                                                                                                            \
        void update(DynamicValue& root, DataSerializerUserData* context) override;                                     \
        uint32_t sourceVersion() const override { return N; }                                                          \
    };

// clang-format off
#define QVX_POST_EFFECTS_STEPS_(X) X(0) X(1) X(2) X(3) X(4) X(5)
// clang-format on

QVX_POST_EFFECTS_STEPS_(QVX_POST_EFFECTS_STEP_CLASS_)

#undef QVX_POST_EFFECTS_STEP_CLASS_

} // namespace Qvx
