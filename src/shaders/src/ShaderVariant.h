#pragma once

// The six programs a user shader becomes, one per viewport pass: the skeleton each is spliced into and the
// names under which the sources of its last successful build are kept. The tables are parallel, indexed by
// `ShaderVariant`, and read-only: any thread may read them.
#include "oglutils/src/ShaderDescription.h"

#include <QByteArray>
#include <QString>
#include <array>

namespace Qvx::OGLHelpers {

enum ShaderVariant : int
{
    Default = 0, // the lit colour pass
    Shadow = 1,
    Visibility = 2, // texture-tile visibility; vertex and fragment stages only, the user's code unused
    Sss = 3, // diffuse lighting for subsurface scattering
    SssSpecEmissive = 4, // specular and emissive lighting for subsurface scattering
    SssComposite = 5, // subsurface scattering composite
};
constexpr int shaderVariantCount = 6;

// "qt:///shader-skeleton", "qt:///shader-shadow-skeleton", ...
extern const std::array<const char*, shaderVariantCount> shaderSkeletonUrls;
// "", "_shadow", "_visibility", "_sss", "_sss_spec_emissive", "_sss_composite".
extern const std::array<const char*, shaderVariantCount> shaderVariantSuffixes;

// "last_valid_vertex_source" and "last_valid_fragment_source" followed by the variant's suffix.
QString lastValidVertexSourceName(int variant);
QString lastValidFragmentSourceName(int variant);

// Whether the variant's skeleton has tessellation stages (all but the visibility pass).
bool skeletonHasTessellation(int variant);

// The defines of one variant built around the user's file at `userFileUrl`, whose bytes are `code`:
// "USER_FRAG" is the URL; "USER_VERT" imports it into the vertex stage when the bytes contain
// "CUSTOM_COMPUTE_VERTEX_POSITION" anywhere (comments included), else it is empty; a tessellated build of a
// skeleton with tessellation stages sets "VERT_NOCLIPPOS" to "1" (the vertex stage then writes no clip
// position), every other build to "0".
ShaderDefines skeletonDefines(int variant, bool tessellated, const QString& userFileUrl, const QByteArray& code);
// Vertex and fragment, plus both tessellation stages for a tessellated build of a skeleton that has them.
ShaderStageMask skeletonStages(int variant, bool tessellated);
// Reads and assembles the variant's stage files (no GL call beyond reading the vendor once). True when the
// vertex and the fragment stages both have a source.
bool loadSkeletonDescriptions(int variant, bool tessellated, const QString& userFileUrl, const QByteArray& code,
    ShaderDescriptions& descriptions);

} // namespace Qvx::OGLHelpers
