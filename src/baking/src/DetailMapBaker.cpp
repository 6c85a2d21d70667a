/*
 * Describes a detail map baker to the rest of the program: its names and texts, whether the
 * machine can run it, and a fresh parameter object for it. The stored kind drives all but the
 * requirement check, either as an index into constant tables or through a switch. A kind outside
 * the range is accepted and answered with empty strings and a null pointer. The tables are shared
 * by all instances, as is the replaceable source of processor features.
 */
#include "baking/src/DetailMapBaker.h"

#include "baking/src/AOProperties.h"
#include "baking/src/BentNormalsProperties.h"
#include "baking/src/ColorProperties.h"
#include "baking/src/CurvatureFromMeshProperties.h"
#include "baking/src/GlRequirements.h"
#include "baking/src/HeightProperties.h"
#include "baking/src/MaskProperties.h"
#include "baking/src/NormalProperties.h"
#include "baking/src/PositionProperties.h"
#include "baking/src/TextureProperties.h"
#include "baking/src/ThicknessProperties.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"
#include "utils/src/CpuFeatures.h"

#include <array>
#include <atomic>
#include <cstdio>

namespace Qvx::Baking {

namespace {

// Must match the enumerators of DetailMapKind, which run from 0 to 9, and the length of each table
// below. Raising it without extending a table still compiles: the missing entries become empty
// strings, or a null pointer in secondaryName, from which no std::string may be built.
constexpr int kKindCount = 10;

// Guards each table lookup. The lower bound matters as much as the upper one, because -1 cast to
// std::size_t would be a huge index.
bool isKind(std::int32_t kind)
{
    return kind >= 0 && kind < kKindCount;
}

// Null stands for the default, cpuFeatures. Atomic because it is process-wide and may be replaced
// while another thread is checking requirements.
std::atomic<std::uint32_t (*)()> cpuFeatureSource { nullptr };

} // namespace

DetailMapBaker::DetailMapBaker(std::int32_t kind)
    : kind_(kind)
{
}

std::int32_t DetailMapBaker::kind() const
{
    return kind_;
}

// Takes any value unchecked; the getters test it on each call. The texts and the properties class
// follow the new kind at once, but a properties object created earlier keeps its class.
void DetailMapBaker::setKind(std::int32_t kind)
{
    kind_ = kind;
}

QString DetailMapBaker::identifier() const
{
    // Indexed by kind, so the order must follow DetailMapKind: kind 3 gives "aofrommesh". Unlike
    // the labels these are not translated, which keeps them the same in every language.
    static const std::array<QString, kKindCount> identifiers { QStringLiteral("heightfrommesh"),
        QStringLiteral("normalfrommesh"), QStringLiteral("colorfrommesh"), QStringLiteral("aofrommesh"),
        QStringLiteral("bentnormalsfrommesh"), QStringLiteral("maskfrommesh"), QStringLiteral("thicknessfrommesh"),
        QStringLiteral("texturefrommesh"), QStringLiteral("positionfrommesh"), QStringLiteral("curvaturefrommesh") };
    return isKind(kind_) ? identifiers[std::size_t(kind_)] : QString();
}

QString DetailMapBaker::label() const
{
    // Translated once, in the language of the first use.
    static const std::array<QString, kKindCount> labels { tr("Height Map from Mesh"), tr("Normal Map from Mesh"),
        tr("Color Map from Mesh"), tr("Ambient Occlusion Map from Mesh"), tr("Bent Normals Map from Mesh"),
        tr("Opacity Mask from Mesh"), tr("Thickness Map from Mesh"), tr("Transferred Texture from Mesh"),
        tr("Position Map from Mesh"), tr("Curvature Map from Mesh") };
    return isKind(kind_) ? labels[std::size_t(kind_)] : QString();
}

QString DetailMapBaker::description() const
{
    // Filled on the first call of this method, separately from the labels, so each table keeps the
    // language in use at its own first call.
    static const std::array<QString, kKindCount> descriptions {
        tr("This baker allows you to extract a height map from a high definition mesh."),
        tr("This baker allows you to extract a tangent space normal map from a high definition mesh."),
        tr("This baker allows you to extract an identification map (useful for masking)."),
        tr("This baker allows you to extract an ambient occlusion map(soft shadowing in occluded areas)."),
        tr("This baker allows you to extract the average direction of ambient lighting.\nThe computation is very "
           "similar to the ambient occlusion (from mesh) baker."),
        tr("This baker allows you to create an opacity map using a high poly mesh.\nIt will generate a grayscale "
           "binary image based on the ray casting results."),
        tr("This baker allows you to extract the width of the mesh at each point averaged over directions opposite "
           "to the normal.\nIt is very similar to the ambient occlusion baker except it will cast the rays in the "
           "opposite direction of the surface normal."),
        tr("This baker allows you to transfer an existing texture from an object to another.\nIt can be used, for "
           "example, to project a texture on different UV coordinates."),
        tr("This baker allows you to extract a position map from a high definition mesh."),
        tr("This baker allows you to extract a curvature map from a high definition mesh."),
    };
    return isKind(kind_) ? descriptions[std::size_t(kind_)] : QString();
}

std::string DetailMapBaker::secondaryName() const
{
    // Plain literals, copied into a new std::string on each call, so the caller owns the result.
    static const std::array<const char*, kKindCount> names { "Height from mesh", "Normal from mesh", "Color from mesh",
        "Ambient occlusion from mesh", "Bent normals from mesh", "Mask from mesh", "Thickness from mesh",
        "Texture from mesh", "Position from mesh", "Curvature from mesh" };
    return isKind(kind_) ? names[std::size_t(kind_)] : std::string();
}

// Stops at the first failure, so at most one reason is reported. The reason may be null, and it is
// left untouched on success; callers should go by the return value.
bool DetailMapBaker::checkRequirements(QString* reason) const
{
    // The trailing blank is part of the name, as a space-separated extension query has it.
    const QString version = QStringLiteral("GL_VERSION_3_3 ");
    if (!currentContextHasVersion(3, 3)) {
        if (reason)
            *reason = tr("REQUIRED_EXTENSIONS_MISSING:\n%1").arg(version);
        return false;
    }
    // Loaded once into a local, so the null test and the call see the same pointer even if
    // setCpuFeatureSource runs in between.
    std::uint32_t (*source)() = cpuFeatureSource.load();
    const std::uint32_t features = source ? source() : cpuFeatures();
    if (!(features & CpuFeatureSse3)) {
        if (reason)
            *reason = tr("REQUIRED_SSE3_MISSING\n");
        return false;
    }
    return true;
}

// Affects every baker in the process and stays in force until replaced, so a test has to pass null
// when it is done.
void DetailMapBaker::setCpuFeatureSource(std::uint32_t (*source)())
{
    cpuFeatureSource.store(source);
}

QSharedPointer<BakerProperties> DetailMapBaker::createProperties() const
{
    // The cast is well defined even for a kind outside the table, since the enum has a fixed
    // underlying type; such a value reaches the default branch.
    switch (static_cast<DetailMapKind>(kind_)) {
    case DetailMapKind::Height:
        return QSharedPointer<HeightProperties>::create();
    case DetailMapKind::Normal:
        return QSharedPointer<NormalProperties>::create();
    case DetailMapKind::Color:
        return QSharedPointer<ColorProperties>::create();
    case DetailMapKind::AmbientOcclusion:
        return QSharedPointer<AOProperties>::create();
    case DetailMapKind::BentNormals:
        return QSharedPointer<BentNormalsProperties>::create();
    case DetailMapKind::Mask:
        return QSharedPointer<MaskProperties>::create();
    case DetailMapKind::Thickness:
        return QSharedPointer<ThicknessProperties>::create();
    case DetailMapKind::Texture:
        return QSharedPointer<TextureProperties>::create();
    case DetailMapKind::Position:
        return QSharedPointer<PositionProperties>::create();
    case DetailMapKind::Curvature:
        return QSharedPointer<CurvatureFromMeshProperties>::create();
    default:
        // A null pointer, which callers must test for before using the properties. A new kind
        // without its own case above would end up here as well.
        return {};
    }
}

} // namespace Qvx::Baking
