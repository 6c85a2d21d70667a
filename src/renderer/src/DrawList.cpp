/*
 * Carries bucket sizes from one list to the next: a list reserves from the hint array when built
 * and writes its sizes back when released or destroyed, so the array must outlive it. A move takes
 * the hint pointer along with the buckets, which leaves the source nothing to report.
 */
#include "renderer/src/DrawList.h"

#include <algorithm>
#include <utility>

namespace Qvx {
namespace K7Renderer {

DrawList::DrawList(RenderTechnique renderTechnique, CapacityHints* hints)
    : technique(renderTechnique)
    , capacityHints(hints)
{
    reserveFromHints();
}

DrawList::~DrawList()
{
    releaseItems();
}

void DrawList::reserveFromHints()
{
    if (!capacityHints)
        return;
    for (int i = 0; i < kBucketCount; ++i)
        if ((*capacityHints)[size_t(i)] > buckets[size_t(i)].capacity())
            buckets[size_t(i)].reserve(size_t((*capacityHints)[size_t(i)]));
}

void DrawList::releaseItems()
{
    for (int i = 0; i < kBucketCount; ++i) {
        // Taking the larger value keeps a hint from shrinking: a hint of 100 stays 100 when the
        // bucket holds 40 items.
        if (capacityHints)
            (*capacityHints)[size_t(i)] = std::max<uint64_t>((*capacityHints)[size_t(i)], buckets[size_t(i)].size());
        buckets[size_t(i)].clear();
    }
}

DrawList::DrawList(DrawList&& other) noexcept
    : technique(other.technique)
    , buckets(std::move(other.buckets))
    , capacityHints(std::exchange(other.capacityHints, nullptr))
{
}

DrawList& DrawList::operator=(DrawList&& other) noexcept
{
    if (this != &other) {
        technique = other.technique;
        buckets = std::move(other.buckets);
        capacityHints = std::exchange(other.capacityHints, nullptr);
    }
    return *this;
}

} // namespace K7Renderer
} // namespace Qvx
