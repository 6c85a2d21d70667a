/*
 * Maps a variant number to its skeleton, its storage names, and the defines and stage mask that
 * shape its build. loadSkeletonDescriptions brings these together: it registers the Qt resources,
 * derives defines and mask from the same variant and tessellation choice, and passes them to the
 * loader with the skeleton's URL.
 */
#include "shaders/src/ShaderVariant.h"

#include "shaders/src/ShaderResources.h"

#include <QUrl>

namespace Qvx::OGLHelpers {

const std::array<const char*, shaderVariantCount> shaderSkeletonUrls = {
    "qt:///shader-skeleton",
    "qt:///shader-shadow-skeleton",
    "qt:///shader-visibility-skeleton",
    "qt:///shader-sss-skeleton",
    "qt:///shader-sss-spec-emissive-skeleton",
    "qt:///shader-sss-composite-skeleton",
};

const std::array<const char*, shaderVariantCount> shaderVariantSuffixes = {
    "",
    "_shadow",
    "_visibility",
    "_sss",
    "_sss_spec_emissive",
    "_sss_composite",
};

QString lastValidVertexSourceName(int variant)
{
    // Variant 3 gives "last_valid_vertex_source_sss", and variant 0 adds nothing to the base name.
    // An index outside the table throws std::out_of_range.
    return QStringLiteral("last_valid_vertex_source") + QLatin1String(shaderVariantSuffixes.at(size_t(variant)));
}

QString lastValidFragmentSourceName(int variant)
{
    return QStringLiteral("last_valid_fragment_source") + QLatin1String(shaderVariantSuffixes.at(size_t(variant)));
}

bool skeletonHasTessellation(int variant)
{
    return variant != Visibility;
}

ShaderDefines skeletonDefines(int variant, bool tessellated, const QString& userFileUrl, const QByteArray& code)
{
    ShaderDefines defines;
    defines["USER_FRAG"] = userFileUrl.toStdString();
    // This is a plain byte search, not a parse. With a match the placeholder becomes "import " and
    // the file's URL; without one it becomes empty text, so the vertex stage does not import the
    // user's file.
    defines["USER_VERT"]
        = code.contains("CUSTOM_COMPUTE_VERTEX_POSITION") ? "import " + userFileUrl.toStdString() : std::string();
    // The visibility skeleton has no evaluation stage to write the clip position, so its vertex stage keeps it.
    // Placeholders only replace text, so the standard build says 0 rather than leaving the placeholder in.
    defines["VERT_NOCLIPPOS"] = tessellated && skeletonHasTessellation(variant) ? "1" : "0";
    return defines;
}

ShaderStageMask skeletonStages(int variant, bool tessellated)
{
    ShaderStageMask mask = vertexFragmentStages();
    // 6 is binary 110, so this adds bits 1 and 2 for the two tessellation stages and keeps the
    // vertex and fragment bits already set.
    if (tessellated && skeletonHasTessellation(variant))
        mask[0] |= 6u;
    return mask;
}

bool loadSkeletonDescriptions(
    int variant, bool tessellated, const QString& userFileUrl, const QByteArray& code, ShaderDescriptions& descriptions)
{
    // The skeleton URLs point into the Qt resources, so registration has to come before the load;
    // repeated calls do nothing.
    initShaderResources();
    const ShaderDefines defines = skeletonDefines(variant, tessellated, userFileUrl, code);
    const ShaderStageMask mask = skeletonStages(variant, tessellated);
    return loadShaderDescriptions(
        QUrl(QLatin1String(shaderSkeletonUrls.at(size_t(variant)))), &defines, descriptions, &mask);
}

} // namespace Qvx::OGLHelpers
