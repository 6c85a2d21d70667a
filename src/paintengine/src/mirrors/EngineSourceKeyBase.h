#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

namespace Qvx::PaintEngine {

// What identifies the image a source renderer would produce: equal keys stand for one image. Held by
// boost::shared_ptr (atomic counts), so a key may outlive its renderer in a consumer's description.
class EngineSourceKeyBase
{
public:
    EngineSourceKeyBase() = default;
    EngineSourceKeyBase(const EngineSourceKeyBase&) = delete;
    EngineSourceKeyBase& operator=(const EngineSourceKeyBase&) = delete;
    virtual ~EngineSourceKeyBase() = default;

    // True only for a key of the same kind whose description is equal.
    virtual bool equals(const EngineSourceKeyBase& other) const = 0;
    virtual uint64_t hash() const = 0;
};

using EngineSourceKeyPtr = boost::shared_ptr<EngineSourceKeyBase>;

} // namespace Qvx::PaintEngine
