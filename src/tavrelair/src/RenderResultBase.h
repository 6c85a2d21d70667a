#pragma once

#include <cstdint>

namespace TavrelAir {

// A computed output handed to the host. Whoever holds it owns it and destroys it with `frameworkDelete`.
class RenderResultBase
{
public:
    explicit RenderResultBase(std::int32_t typeCode)
        : type(typeCode)
    {
    }
    RenderResultBase(const RenderResultBase&) = delete;
    RenderResultBase& operator=(const RenderResultBase&) = delete;
    virtual ~RenderResultBase() = default;

    std::int32_t type;
};

} // namespace TavrelAir
