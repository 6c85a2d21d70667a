#pragma once

#include "renderer/src/DrawItem.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qvx {
namespace K7Renderer {

// What the renderables are asked to produce for a pass.
enum RenderTechnique : int32_t
{
    Shading = 0,
    Shadow = 1,
    Visibility = 2,
    Sss = 3,
    SssSpecularEmissive = 4,
    SssComposite = 5,
    DefaultTechnique = Shading,
};

// The render lists of one technique (render queues): eight buckets drawn in ascending order; the driver orders
// buckets 2, 3 and 6 by depth. Overlays drawn over the scene use bucket 6.
struct DrawList
{
    static constexpr int kBucketCount = 8;
    using CapacityHints = std::array<uint64_t, kBucketCount>;

    DrawList() = default;
    // Reserves each bucket to its hint; the destructor raises each hint to its bucket's final size, so later
    // frames allocate once.
    explicit DrawList(RenderTechnique technique, CapacityHints* hints = nullptr);
    ~DrawList();
    DrawList(DrawList&& other) noexcept;
    DrawList& operator=(DrawList&& other) noexcept;
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    RenderTechnique technique = DefaultTechnique;
    std::array<std::vector<DrawItem>, kBucketCount> buckets;
    CapacityHints* capacityHints = nullptr;

    // Reserves each bucket to its hint (nothing without hints).
    void reserveFromHints();
    // Raises each hint to its bucket's size, then empties the buckets; their storage stays for the next gathering.
    void releaseItems();

    // Appends `item` to the bucket (0 to 7).
    void add(int bucket, DrawItem&& item) { buckets.at(size_t(bucket)).push_back(std::move(item)); }
    void add(int bucket, const DrawItem& item) { buckets.at(size_t(bucket)).push_back(item); }
};

using RenderQueues = DrawList;

} // namespace K7Renderer
} // namespace Qvx
