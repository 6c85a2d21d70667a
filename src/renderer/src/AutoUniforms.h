#pragma once

// The viewport materials' log channels and the table of automatic uniforms: the uniforms whose values the
// renderer supplies itself, each with the GL type it must have. A bound automatic uniform is known by its
// position in the table. Constant from start-up; any thread may read them.
#include "log/src/LogManager.h"
#include "oglutils/src/OglInclude.h"

#include <QString>
#include <array>
#include <cstdint>

namespace Qvx {

extern const LogChannel kSkyBoxLog; // "SkyBox"
extern const LogChannel kGenericMaterialLog; // "GenericMaterial"
extern const LogChannel kShadowLightRaysLog; // "ShadowLightRays"

struct AutoUniform
{
    QString name;
    GLenum type = 0;
};

constexpr int kAutoUniformCount = 55;

// Sorted by name (QString order, which is also byte order here): new entries keep that order.
extern const std::array<AutoUniform, kAutoUniformCount> kAutoUniforms;

// The position of `name` (case-sensitive), or -1.
int32_t findAutoUniform(const QString& name);

} // namespace Qvx
