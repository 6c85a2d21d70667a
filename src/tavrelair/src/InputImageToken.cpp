/*
 * Links a texture record to the token around it through the token's own address, stored right
 * after the record.
 */
#include "tavrelair/src/InputImageToken.h"

#include <cstring>

namespace TavrelAir {
namespace Details {

InputImageToken::InputImageToken()
    : self(this)
{
}

InputImageToken::~InputImageToken() = default;

InputImageToken* InputImageToken::fromTextureInput(const TavrelTextureInput* record)
{
    if (!record)
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    InputImageToken* token;
    // `self` follows the record directly.
    static_assert(sizeof(TavrelTextureInput) % alignof(InputImageToken*) == 0, "self must follow the record");
    // Works only for a record that sits inside a token; after any other record there is no such
    // address.
    std::memcpy(&token, bytes + sizeof(TavrelTextureInput), sizeof token);
    return token;
}

} // namespace Details
} // namespace TavrelAir
