#pragma once

// The mesh record of a baking scene, the only geometry type the bakers see. Copies share the attribute arrays
// and the index array; the counts, transform, colour, flags and names are copied. Read-only once built, so
// copies may be read from any thread.

#include "baking/src/AttributeSlot.h"
#include "baking/src/VertexAttribute.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Qvx::Baking {

class SceneMesh
{
public:
    // The triangle list: three vertex indices per triangle, released by the deleter.
    struct IndexArray
    {
        IndexArray(const std::uint32_t* data, std::function<void()> deleter);
        ~IndexArray();
        IndexArray(const IndexArray&) = delete;
        IndexArray& operator=(const IndexArray&) = delete;

        const std::uint32_t* data = nullptr;
        std::function<void()> deleter;
    };

    explicit SceneMesh(std::uint32_t vertexCount = 0, std::string name = std::string());

    // Null (and 0 components) for None or an empty slot.
    const float* attributeData(int slot) const;
    int attributeComponents(int slot) const;
    bool hasAttribute(int slot) const { return attributeData(slot) != nullptr; }
    // Replaces (and releases) the slot's attribute; None does nothing.
    void setAttribute(int slot, const float* data, int components, std::function<void()> deleter);
    std::shared_ptr<const VertexAttribute> attribute(int slot) const;

    std::uint32_t vertexCount() const { return vertexCount_; }
    std::uint32_t indexCount() const { return indexCount_; }
    // Null without indices.
    const std::uint32_t* indexData() const { return indices_ ? indices_->data : nullptr; }
    void setIndices(const std::uint32_t* data, std::uint32_t count, std::function<void()> deleter);

    // Object to world, column-major (translation in 12, 13, 14).
    const std::array<float, 16>& transform() const { return transform_; }
    void setTransform(const std::array<float, 16>& matrix) { transform_ = matrix; }

    const std::array<float, 4>& idColor() const { return idColor_; }
    void setIdColor(float r, float g, float b, float a) { idColor_ = { r, g, b, a }; }

    // The bits visitors filter on: 2 for a new mesh; 3 for the meshes of the texture set being baked, 1 for
    // the others of a low-poly scene.
    std::int32_t flags() const { return flags_; }
    void setFlags(std::int32_t flags) { flags_ = flags; }
    bool hasFlags(std::int32_t mask) const { return (flags_ & mask) == mask; }
    std::int32_t kindMask() const { return flags(); }
    void setKindMask(std::int32_t mask) { setFlags(mask); }

    std::string name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The key that groups meshes for per-source identifier colours.
    std::string sourceName() const { return sourceName_; }
    void setSourceName(std::string name) { sourceName_ = std::move(name); }

private:
    std::array<std::shared_ptr<const VertexAttribute>, kAttributeSlotCount> attributes_;
    std::uint32_t vertexCount_ = 0;
    std::shared_ptr<const IndexArray> indices_;
    std::uint32_t indexCount_ = 0;
    std::array<float, 16> transform_ { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    std::array<float, 4> idColor_ { 1, 0, 0, 0 };
    std::int32_t flags_ = 2;
    std::string name_;
    std::string sourceName_;
};

using Mesh = SceneMesh;

} // namespace Qvx::Baking
