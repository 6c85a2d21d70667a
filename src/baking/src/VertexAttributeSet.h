#pragma once

#include <cstdint>
#include <vector>

namespace Qvx::Baking {

// The vertex attribute arrays a draw enabled; whatever is still listed is disabled when the set dies, so every
// way out of a draw leaves the arrays off. Call on the thread whose GL context the draw uses.
class VertexAttributeSet
{
public:
    VertexAttributeSet() = default;
    ~VertexAttributeSet();
    VertexAttributeSet(const VertexAttributeSet&) = delete;
    VertexAttributeSet& operator=(const VertexAttributeSet&) = delete;

    void enable(std::uint32_t location);
    // Disables the location and forgets its first entry.
    void disable(std::uint32_t location);
    void disableAll();

    const std::vector<std::uint32_t>& locations() const { return locations_; }

private:
    std::vector<std::uint32_t> locations_;
};

} // namespace Qvx::Baking
