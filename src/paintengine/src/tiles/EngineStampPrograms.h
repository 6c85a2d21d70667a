#pragma once

// The GLSL stages that draw brush stamps into a tile: mesh stamps (a world-space box per stamp, the mesh
// triangles rasterised in UV space) and point stamps (UV points expanded into rotated quads by a geometry
// stage), one fragment stage for both. Every feature is a define piece at a fixed position ("\n" when off),
// so a combination always has the same number of pieces and its cache key is stable.

#include "oglutils/src/OglProgram.h"

#include <array>
#include <cstdint>

namespace Qvx::PaintEngine::StampProgramText {

// The fragment stage's switches, in the order of their pieces.
enum FragmentDefine : uint32_t
{
    RG = 1u << 0,
    Point = 1u << 1,
    SampleHQ = 1u << 2,
    WFading = 1u << 3,
    WWarp = 1u << 4,
    Culling = 1u << 5,
    TexColor = 1u << 6,
    TexTrans = 1u << 7,
    HasColor = 1u << 8,
    ColorL = 1u << 9,
    ProjW = 1u << 10,
    ProjUV = 1u << 11,
    ColorProj = 1u << 12,
    TexStencil = 1u << 13,
    NormalTr = 1u << 14,
    NormalPdBlend = 1u << 15,
    NormalPremulBlend = 1u << 16,
    Replace = 1u << 17,
    TangentSpace = 1u << 18,
    ColorTr = 1u << 19,
};
constexpr int kFragmentDefineCount = 20;

// Switches of the mesh vertex stage.
enum MeshVertexDefine : uint32_t
{
    VertexProjUV = 1u << 0,
    VertexCulling = 1u << 1,
    VertexNormalTr = 1u << 2,
    VertexTangentSpace = 1u << 3,
};

using FragmentStage = std::array<const char*, 22>;
using MeshVertexStage = std::array<const char*, 6>;
using PointStage = std::array<const char*, 3>;

// Header, the 20 defines, body.
FragmentStage fragmentStage(uint32_t defines);
// Header, QVX_SL_PROJUV, QVX_SL_CULLING, QVX_SL_NORMALTR, QVX_SL_TANGENT_SPACE, body.
MeshVertexStage meshVertexStage(uint32_t meshDefines);
// Header, QVX_SL_NORMALTR, body.
PointStage pointVertexStage(bool normalTransform);
PointStage pointGeometryStage(bool normalTransform);

// The attribute bindings (ended by a null name) of mesh stamps by their switches, and of point stamps.
const OglUtils::OglAttributeEntry* meshAttributes(bool normalTransform, bool culling);
const OglUtils::OglAttributeEntry* pointAttributes();
// ocolor0 at colour 0 index 0 and ocolor1 at colour 0 index 1, for dual-source blending.
const std::array<OglUtils::OglFragmentOutput, 2>& dualOutputs();

// The 16-bit targets' replace-painting boost: the largest float below 2^-17 (bits 0x36FFFFFF).
float replaceBoost16();

} // namespace Qvx::PaintEngine::StampProgramText
