#pragma once

#include "renderer/src/DrawItem.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Qvx {
namespace K7Renderer {

// The kind of pass a draw list is filled for; simple renderables draw in technique 0 only.
enum RenderTechnique : uint32_t
{
    DefaultTechnique = 0,
};

// What renderables fill during one pass: eight buckets executed in ascending order; the pass orders the items
// inside a bucket. Overlays drawn over the scene use bucket 6.
struct DrawList
{
    static constexpr int kBucketCount = 8;

    RenderTechnique technique = DefaultTechnique;
    std::array<std::vector<DrawItem>, kBucketCount> buckets;

    // Appends `item` to the bucket (0 to 7).
    void add(int bucket, DrawItem&& item) { buckets.at(size_t(bucket)).push_back(std::move(item)); }
};

} // namespace K7Renderer
} // namespace Qvx
