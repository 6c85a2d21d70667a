#pragma once

// Flattens a baking scene into world-space arrays for ray casting: vertices, triangles in one numbering, and
// the per-vertex or per-triangle values a detail bake asks for, written through cursors into arrays the baker
// sized from the scene's counts. Also gives each mesh or source a colour of its own. One walk on one thread.

#include "baking/src/ColorGenerator.h"
#include "baking/src/SceneVisitor.h"

#include <QColor>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Qvx::Baking {

enum ColorMode : std::int32_t
{
    VertexColor = 0,
    MeshColor = 1,
    PerSource = 2,
    PerMesh = 3,
    NoColor = 4,
};

class GeometryGrabVisitor : public SceneVisitor
{
public:
    // Null outputs are not gathered. `count` is the number of colours the walk asks of the generator (meshes for
    // PerMesh, distinct sources for PerSource).
    GeometryGrabVisitor(std::uint32_t* trianglesOut, float* positionsOut, float* normalsOut, float* tangentsOut,
        float* binormalsOut, float* colorsOut, float* uvsOut, std::uint32_t* meshKeysOut, ColorMode colorMode,
        ColorGeneratorKind generatorKind, int count, int uvSet);

    void visit(const SceneMesh& mesh) override;

    // min x, y, z, max x, y, z of the gathered positions.
    const std::array<float, 6>& bounds() const { return bounds_; }
    // Every requested value was found in at least one mesh.
    bool isComplete() const;

    // The cursors, each just past what has been written.
    std::uint32_t* trianglesOut = nullptr;
    float* positionsOut = nullptr;
    float* normalsOut = nullptr;
    float* tangentsOut = nullptr;
    float* binormalsOut = nullptr;
    float* colorsOut = nullptr;
    float* uvsOut = nullptr;
    std::uint32_t* meshKeysOut = nullptr;

private:
    std::array<float, 3> currentColor_ { 0, 0, 0 };
    std::uint32_t currentKey_ = 0;
    std::array<float, 6> bounds_;
    std::uint32_t vertexOffset_ = 0;
    ColorMode colorMode_;
    std::unique_ptr<ColorGenerator> generator_;
    std::map<std::string, QColor> sourceColors_;
    bool foundNormals_ = false;
    bool foundTangents_ = false;
    bool foundBinormals_ = false;
    bool foundColors_ = false;
    bool foundUVs_ = false;
};

} // namespace Qvx::Baking
