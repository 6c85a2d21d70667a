#pragma once

// The connected parts ("elements") of a mesh: triangles joined through shared vertex positions
// (EngineMeshElementsPos) or through shared UVs (EngineMeshElementsUv). Vertices are first put into classes of
// equal key; each class threads the list of its triangles through the triangles' corner slots, and a flood
// fill walks those lists, so the work after the sort is linear. Elements are numbered in the order of their
// lowest vertex class, and each element's triangles are listed in ascending order.
//
// Computed on first use on the engine thread; not copyable. The mesh buffers are read, not owned.

#include <cstdint>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine {

class EngineMeshBuffers;

enum class EngineVertexKey
{
    // The three position floats as signed 32-bit bit patterns: +0 and -0 differ, NaNs match only bit for bit.
    Position,
    // The two UV floats compared as floats: +0 equals -0, a NaN equals nothing.
    Uv,
};

// One class per vertex into `classes` (vertexCount entries) → the number of classes.
uint32_t classifyVertices(EngineVertexKey key, const EngineMeshBuffers& mesh, uint32_t* classes);

class EngineMeshElementsBase
{
public:
    struct Element
    {
        uint32_t first = 0;
        uint32_t end = 0;
    };

    explicit EngineMeshElementsBase(const EngineMeshBuffers* mesh);
    virtual ~EngineMeshElementsBase();
    EngineMeshElementsBase(const EngineMeshElementsBase&) = delete;
    EngineMeshElementsBase& operator=(const EngineMeshElementsBase&) = delete;

    virtual void computeElements() = 0;

    // Each computes the elements first when they are not computed yet.
    uint32_t elementCount();
    const std::vector<uint32_t>& elementTriangles();
    const std::vector<Element>& elements();
    // The element of every triangle.
    const std::vector<int32_t>& elementOfTriangle();
    uint32_t meshTriangleCount() const;

protected:
    void computeWith(EngineVertexKey key);

private:
    void ensureComputed();

    const EngineMeshBuffers* mesh_;
    std::vector<uint32_t> triangles_;
    std::vector<Element> elements_;
    std::vector<int32_t> elementOfTriangle_;
    bool computed_ = false;
};

class EngineMeshElementsPos : public EngineMeshElementsBase
{
public:
    using EngineMeshElementsBase::EngineMeshElementsBase;
    void computeElements() override { computeWith(EngineVertexKey::Position); }
};

class EngineMeshElementsUv : public EngineMeshElementsBase
{
public:
    using EngineMeshElementsBase::EngineMeshElementsBase;
    void computeElements() override { computeWith(EngineVertexKey::Uv); }
};

} // namespace Qvx::PaintEngine
