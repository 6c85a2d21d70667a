/*
 * Stores a mesh's vertex attributes and triangle indices behind shared pointers, each array paired
 * with the function that releases it. Setters wrap a caller's array in a new holder, getters check
 * the slot range and hand out raw pointers, and the release function runs when the last mesh copy
 * sharing the holder lets go.
 */
#include "baking/src/SceneMesh.h"

namespace Qvx::Baking {

VertexAttribute::VertexAttribute(const float* data_, int components_, std::function<void()> deleter_)
    : data(data_)
    , components(components_)
    , deleter(std::move(deleter_))
{
}

VertexAttribute::~VertexAttribute()
{
    // An array without a release function is left alone; calling an empty std::function would
    // throw.
    if (deleter)
        deleter();
}

SceneMesh::IndexArray::IndexArray(const std::uint32_t* data_, std::function<void()> deleter_)
    : data(data_)
    , deleter(std::move(deleter_))
{
}

SceneMesh::IndexArray::~IndexArray()
{
    if (deleter)
        deleter();
}

SceneMesh::SceneMesh(std::uint32_t vertexCount, std::string name)
    : vertexCount_(vertexCount)
    , name_(std::move(name))
{
}

// The pointer stays valid only while some record or shared pointer still holds the attribute.
const float* SceneMesh::attributeData(int slot) const
{
    const auto& held = attribute(slot);
    return held ? held->data : nullptr;
}

int SceneMesh::attributeComponents(int slot) const
{
    const auto& held = attribute(slot);
    return held && held->data ? held->components : 0;
}

std::shared_ptr<const VertexAttribute> SceneMesh::attribute(int slot) const
{
    if (slot < 0 || slot >= kAttributeSlotCount)
        return {};
    return attributes_[std::size_t(slot)];
}

void SceneMesh::setAttribute(int slot, const float* data, int components, std::function<void()> deleter)
{
    if (slot < 0 || slot >= kAttributeSlotCount) {
        // Nothing takes the array: it is released at once.
        if (deleter)
            deleter();
        return;
    }
    // Only this record's slot changes: copies made earlier keep the old array alive.
    attributes_[std::size_t(slot)] = std::make_shared<const VertexAttribute>(data, components, std::move(deleter));
}

void SceneMesh::setIndices(const std::uint32_t* data, std::uint32_t count, std::function<void()> deleter)
{
    indices_ = std::make_shared<const IndexArray>(data, std::move(deleter));
    indexCount_ = count;
}

} // namespace Qvx::Baking
