#include "FailingAllocation.h"

#include <cerrno>
#include <dlfcn.h>

namespace {
thread_local std::size_t t_failFrom = 0; // 0: nothing fails

using PosixMemalign = int (*)(void**, std::size_t, std::size_t);
PosixMemalign realPosixMemalign()
{
    static const auto real = reinterpret_cast<PosixMemalign>(dlsym(RTLD_NEXT, "posix_memalign"));
    return real;
}
} // namespace

// Takes the place of the C library's function in this test program and hands every call on to it.
extern "C" int posix_memalign(void** block, std::size_t alignment, std::size_t size)
{
    if (t_failFrom != 0 && size >= t_failFrom)
        return ENOMEM;
    return realPosixMemalign()(block, alignment, size);
}

namespace Qvx::Image {

FailingAlignedAllocations::FailingAlignedAllocations(std::size_t minimum)
{
    t_failFrom = minimum;
}

FailingAlignedAllocations::~FailingAlignedAllocations()
{
    t_failFrom = 0;
}

} // namespace Qvx::Image
