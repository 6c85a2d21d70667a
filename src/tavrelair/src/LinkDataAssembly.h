#pragma once

#include "tavrelair/src/LinkData.h"

#include <cstddef>
#include <memory>

namespace TavrelAir {
namespace Details {

// One compiled assembly of a package, exactly as the package stores it.
class LinkDataAssembly : public LinkData
{
public:
    using SPtr = std::shared_ptr<LinkDataAssembly>;

    explicit LinkDataAssembly(string assemblyBytes)
        : assembly(std::move(assemblyBytes))
    {
    }
    // A null pointer with size 0 gives an empty assembly.
    LinkDataAssembly(const void* data, std::size_t size)
        : assembly(data ? string(static_cast<const char*>(data), size) : string())
    {
    }

    // The assembly record {0, address, length, graph-state uid} to the linker; true when it answers 0. An
    // empty assembly goes with length 0 and the linker decides.
    bool push(LinkContext& context) const override;
    const string* assemblyData() const override { return &assembly; }

    string assembly;
};

} // namespace Details
} // namespace TavrelAir
