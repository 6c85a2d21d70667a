#pragma once

// What a fill draws with, decided once per tile renderer from the fill's settings: the feature switches of
// its program, the vertex and fragment pieces (8 and 21, an absent switch being "\n"), the attribute bindings
// of the mesh path, the UV and box matrices, and the rule that lets a plain colour fill skip the program and
// write one uniform tile. Pure functions; no GL.

#include "oglutils/src/OglProgram.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {

// The projections as the document numbers them.
enum EngineFillProjection : int32_t
{
    FillProjectionUv = 0,
    FillProjectionPlanar = 1,
    FillProjectionCube = 2,
    FillProjectionSpherical = 3,
    FillProjectionCylindrical = 4,
    FillProjectionCylindricalCaps = 5,
};

// The normal channel's type bit.
constexpr uint32_t kFillNormalChannel = 0x400000u;

// The inputs of the feature rule: the fill's fields and what the request and the source bring.
struct EngineFillSettings
{
    int32_t projection = FillProjectionUv;
    int32_t uvSamplingWrap = 3;
    int32_t dddWrap = 0;
    int32_t filtering = 0;
    bool depthCulling = false;
    bool backfaceCulling = false;
    uint32_t components = 4; // of the channel format
    uint32_t channel = 0;
    bool hasTexture = false; // the source render has a surface
    uint32_t textureComponents = 4; // of that surface
    bool input0 = false; // background connected
    bool input2 = false; // mask connected
    int32_t tangentSpaceMode = 0; // of the texture set; 1 rebuilds the binormal per fragment
};

struct EngineFillFeatures
{
    int32_t wrap = 3; // the UV wrap in force: tri-planar repeats both ways
    bool uvProjection = false;
    bool depthCulling = false;
    bool angleCulling = false;
    bool normalSpace = false; // the normal channel of a colour format
    bool singleChannelSource = false;
    bool uvTransform = false;
    bool uvMatrices = false;
    bool transform3d = false;
    bool sideBlending = false;
    bool vertexNormals = false;
    bool tangentFrame = false;
    bool perFragmentBinormal = false;
};

EngineFillFeatures fillFeatures(const EngineFillSettings& s);

// The projection define by min(projection, 6); the seventh entry is "\n".
extern const std::array<const char*, 7> kFillProjectionDefines;

std::vector<std::string> fillVertexPieces(const EngineFillSettings& s, const EngineFillFeatures& f);
std::vector<std::string> fillFragmentPieces(const EngineFillSettings& s, const EngineFillFeatures& f);
// The attribute bindings of the mesh path (none in UV projection), ended by a null name.
const OglUtils::OglAttributeEntry* fillAttributes(const EngineFillFeatures& f);

// U = T(0.5) diag(s) R(-rotation) T(-t - 0.5), column-major 3 x 3.
std::array<float, 9> fillUvMatrix(float tx, float ty, float rotation, float sx, float sy);
// The product a * b of two column-major 3 x 3 matrices.
std::array<float, 9> multiply3(const std::array<float, 9>& a, const std::array<float, 9>& b);
// Mesh position to box space: [M, -M p; 0 1] with M = diag(1/size) Rz(-e.z) Ry(-e.y) Rx(-e.x), a zero size
// component scaling by 1,000,000. Column-major 4 x 4.
std::array<float, 16> fillPositionMatrix(
    const std::array<float, 3>& position, const std::array<float, 3>& euler, const std::array<float, 3>& size);
// The inverse-transpose of the linear part of a position matrix, column-major 3 x 3.
std::array<float, 9> fillNormalMatrix(const std::array<float, 16>& positionMatrix);
// Half the width of the side blend band; never zero.
float fillSideSmooth(float sideHardness);
// The start and end of the angle culling fade, in radians.
std::array<float, 2> fillAngleCulling(float angle, float hardness);

// What decides whether a fill's tile is one colour.
struct EngineFillUniformQuery
{
    bool hasTexture = false; // the source render has a surface
    int32_t projection = FillProjectionUv;
    int32_t dddWrap = 0;
    int32_t uvSamplingWrap = 3;
    bool depthCulling = false;
    bool backfaceCulling = false;
    bool normalSpace = false; // normal channel in a four-component format
    bool input0 = false; // the tile request has something on input 0
    bool input2 = false; // or on input 2
};

// True when the fill covers every texel with the render's colour: no texture, no clip by the UV wrap or the
// projection box, no culling, no normal remapping, nothing to composite over.
bool fillWritesUniformTile(const EngineFillUniformQuery& q);

} // namespace Qvx::PaintEngine
