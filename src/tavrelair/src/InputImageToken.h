#pragma once

#include "engines/materialengine/src/TavrelEngine.h"
#include "tavrelair/src/FrameworkString.h"

#include <mutex>

namespace TavrelAir {
namespace Details {

class InputImageTokenBlend;

// What the engine reads for one image input. `self` follows the record so that the engine's lock and unlock
// callbacks, given only the record's address, reach the token and its mutex. The mutex is held by the engine
// while it reads the pixels and by hosts while they write them.
class InputImageToken
{
public:
    InputImageToken();
    InputImageToken(const InputImageToken&) = delete;
    InputImageToken& operator=(const InputImageToken&) = delete;
    virtual ~InputImageToken();
    virtual InputImageTokenBlend* asBlend() { return nullptr; }

    // The token of a texture-input record handed to the engine.
    static InputImageToken* fromTextureInput(const TavrelTextureInput* record);

    TavrelTextureInput textureInput {};
    InputImageToken* self;
    std::mutex mutex;
};

// A token that owns a copy of the caller's level-0 pixels, aligned at 16 bytes inside its buffer.
class InputImageTokenBlend : public InputImageToken
{
public:
    InputImageTokenBlend* asBlend() override { return this; }

    vector<std::uint8_t> pixelBuffer;
    std::uint64_t bufferSize = 0;
};

} // namespace Details
} // namespace TavrelAir
