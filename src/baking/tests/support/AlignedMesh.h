#pragma once

// A mesh in the aligned arrays that the half-edge build cleans in place (and may replace), freed on scope exit.

#include "baking/src/DirectedEdgeStructure.h"
#include "utils/src/AlignedBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Qvx::test {

struct AlignedMesh
{
    float* positions = nullptr;
    std::uint32_t* faces = nullptr;
    float* normals = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint32_t faceCount = 0;

    // Positions x, y, z, w per vertex; normals x, y, z per vertex or empty.
    AlignedMesh(const std::vector<float>& p, const std::vector<std::uint32_t>& f, const std::vector<float>& n = {})
        : vertexCount(std::uint32_t(p.size() / 4))
        , faceCount(std::uint32_t(f.size() / 3))
    {
        positions = copy(p);
        faces = copy(f);
        if (!n.empty())
            normals = copy(n);
    }
    ~AlignedMesh()
    {
        alignedFree(positions);
        alignedFree(faces);
        alignedFree(normals);
    }
    AlignedMesh(const AlignedMesh&) = delete;
    AlignedMesh& operator=(const AlignedMesh&) = delete;

    void build(Baking::DirectedEdgeStructure& edges, std::int32_t* perFace = nullptr)
    {
        edges.build(positions, vertexCount, faces, faceCount, normals, perFace);
    }

    std::vector<std::uint32_t> faceList() const { return { faces, faces + 3 * std::size_t(faceCount) }; }
    std::vector<float> positionList() const { return { positions, positions + 4 * std::size_t(vertexCount) }; }

private:
    template <typename T> static T* copy(const std::vector<T>& values)
    {
        auto* array = static_cast<T*>(alignedAlloc(std::max<std::size_t>(values.size() * sizeof(T), 16), 16));
        if (!values.empty())
            std::memcpy(array, values.data(), values.size() * sizeof(T));
        return array;
    }
};

} // namespace Qvx::test
