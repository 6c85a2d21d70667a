#pragma once

#include "tavrelair/src/FrameworkString.h"

namespace TavrelAir {
namespace Details {

struct LinkContext;

// What a graph state contributes to a link. Shared by every graph state that links it, without locks: it is
// never changed after construction.
class LinkData
{
public:
    virtual ~LinkData() = default;
    // Pushes itself into the linker handle of the context; true when it was pushed completely.
    virtual bool push(LinkContext& context) const = 0;
    // The compiled assembly, or null for link data of another kind.
    virtual const string* assemblyData() const { return nullptr; }
};

} // namespace Details
} // namespace TavrelAir
