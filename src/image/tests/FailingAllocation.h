#pragma once

#include <cstddef>

namespace Qvx::Image {

// While it lives, aligned allocations (posix_memalign, which surfaces use) of at least `minimum` bytes
// fail on this thread, as they do when memory runs out; malloc, and so QImage, keeps working.
class FailingAlignedAllocations
{
public:
    explicit FailingAlignedAllocations(std::size_t minimum);
    ~FailingAlignedAllocations();
    FailingAlignedAllocations(const FailingAlignedAllocations&) = delete;
    FailingAlignedAllocations& operator=(const FailingAlignedAllocations&) = delete;
};

} // namespace Qvx::Image
