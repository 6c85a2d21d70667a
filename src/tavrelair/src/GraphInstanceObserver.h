#pragma once

#include <cstdint>

namespace TavrelAir {
namespace Details {

// A renderer that keeps state for graph instances: a dying instance tells it to forget that state.
class GraphInstanceObserver
{
public:
    virtual ~GraphInstanceObserver() = default;
    virtual void forgetInstance(std::uint32_t instanceUid) = 0;
};

} // namespace Details
} // namespace TavrelAir
