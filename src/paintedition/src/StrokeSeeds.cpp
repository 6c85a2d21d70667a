/*
 * Serves each view's seeds from its own static counter, reached by reference so that both
 * functions see the same value.
 */
#include "paintedition/src/StrokeSeeds.h"

namespace Qvx {
namespace detail {

namespace {

uint32_t& counterOf(SeedCounter counter)
{
    static uint32_t seeds2D = 3;
    static uint32_t seeds3D = 3;
    return counter == SeedCounter::View2D ? seeds2D : seeds3D;
}

} // namespace

uint32_t nextStrokeSeed(SeedCounter counter)
{
    // The increment comes first, so the first seed is 4.
    return ++counterOf(counter);
}

uint32_t currentStrokeSeed(SeedCounter counter)
{
    return counterOf(counter);
}

} // namespace detail
} // namespace Qvx
