#pragma once

#include "engines/materialengine/src/TavrelEngine.h"

#include <cstdint>

namespace TavrelAir {
namespace Details {

// What an image result needs of the engine binding that made it: its uid, and a queue that gives engine
// textures back on the render thread. Any thread may queue.
class TextureReleaser
{
public:
    virtual ~TextureReleaser() = default;
    virtual std::int32_t bindingUid() const = 0;
    virtual void queueTextureRelease(const TavrelTextureDescriptor& texture) = 0;
};

} // namespace Details
} // namespace TavrelAir
