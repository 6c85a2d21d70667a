#pragma once

#include <functional>

namespace Qvx::Baking {

// One attribute array of a mesh: `components` floats per vertex, vertex after vertex, tightly packed. The
// deleter releases whatever owns the floats (an imported scene kept alive for them, or an array of its own)
// when the attribute goes. Meshes share attributes through shared pointers; nothing writes them after they are
// filled, so any thread may read them.
struct VertexAttribute
{
    VertexAttribute(const float* data, int components, std::function<void()> deleter);
    ~VertexAttribute();
    VertexAttribute(const VertexAttribute&) = delete;
    VertexAttribute& operator=(const VertexAttribute&) = delete;

    const float* data = nullptr;
    int components = 0;
    std::function<void()> deleter;
};

} // namespace Qvx::Baking
