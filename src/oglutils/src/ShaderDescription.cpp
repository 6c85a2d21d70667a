/*
 * Loads the stage files of one program into an array supplied by the caller. A base URL and a mask
 * become one path per stage; then each stage gets its own set of defines, is preprocessed, and has
 * its annotations parsed from the result. The overload taking a URL only builds the paths and
 * delegates to the one taking paths.
 */
#include "oglutils/src/ShaderDescription.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/ShaderAnnotationParser.h"

namespace Qvx {
namespace OGLHelpers {

namespace {

// The order is the stage index, shared with the mask bits and the description array.
const char* const stagePatterns[shaderStageCount] = {
    "%1.vert.glsl",
    "%1.ctrl.glsl",
    "%1.eval.glsl",
    "%1.geom.glsl",
    "%1.frag.glsl",
};

} // namespace

bool isStageRequested(const ShaderStageMask& mask, int stage)
{
    const size_t word = size_t(stage) / 32;
    // The range tests come first, so a negative or too large stage reaches neither the array
    // access nor the shift.
    return stage >= 0 && word < mask.size() && (mask[word] >> (stage % 32)) & 1u;
}

ShaderStageMask vertexFragmentStages()
{
    return { { 17u } };
}

ShaderStageMask vertexGeometryFragmentStages()
{
    return { { 25u } };
}

ShaderStagePaths shaderStagePaths(const QUrl& baseUrl, const ShaderStageMask& mask)
{
    ShaderStagePaths paths;
    for (int i = 0; i < shaderStageCount; ++i) {
        if (isStageRequested(mask, i))
            paths[size_t(i)] = QString::fromLatin1(stagePatterns[i]).arg(baseUrl.toString());
    }
    return paths;
}

void loadShaderDescription(const QUrl& url, const ShaderDefines* defines, ShaderDescription& description)
{
    const QString text = readShaderFile(url);
    const QString path = url.path(QUrl::FullyDecoded);
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    GlslPreprocessor preprocessor(shaderVendorLineOffset());
    description.source = preprocessor.process(text, defines, fileName);
    description.files = preprocessor.files();
    // Parsing the processed text, not the file as read, lets annotations of imported modules count
    // too.
    ShaderAnnotations annotations = parseShaderAnnotations(description.source);
    description.params = std::move(annotations).params();
    description.states = std::move(annotations).states();
    description.stacks = std::move(annotations).stacks();
    description.materials = std::move(annotations).materials();
    description.metadata = std::move(annotations).metadata();
    description.errors = std::move(annotations).errors();
}

bool loadShaderDescriptions(
    const ShaderStagePaths& paths, const ShaderDefines* defines, ShaderDescriptions& descriptions)
{
    // Clears results of an earlier load, so a reused array carries nothing over.
    for (ShaderDescription& description : descriptions)
        description = ShaderDescription();

    // Works on a copy: the caller's defines stay unchanged, and entries of the same name are
    // replaced by the ones set here.
    ShaderDefines common = defines ? *defines : ShaderDefines();
    common["VERSION"] = std::to_string(OglUtils::glslVersion());
    std::string features;
    if (OglUtils::hasBindlessTextures())
        features += "#define FEATURE_BINDLESS_TEXTURE\n";
    if (OglUtils::glCapabilities().sparseTexture)
        features += "#define FEATURE_SPARSE_TEXTURE\n";
    common["FEATURES"] = features;

    for (int i = 0; i < shaderStageCount; ++i) {
        ShaderDefines stage = common;
        stage["SHADER_TYPE"] = i == 4 ? "#define SHADER_FRAGMENT" : "";
        // A stage that is not wanted also passes through here, with an empty path.
        loadShaderDescription(QUrl(paths[size_t(i)]), &stage, descriptions[size_t(i)]);
    }
    // A geometry or tessellation stage that could not be read does not change the result; it shows
    // only as an empty source.
    return !descriptions[0].source.isEmpty() && !descriptions[4].source.isEmpty();
}

bool loadShaderDescriptions(
    const QUrl& baseUrl, const ShaderDefines* defines, ShaderDescriptions& descriptions, const ShaderStageMask* mask)
{
    return loadShaderDescriptions(
        shaderStagePaths(baseUrl, mask ? *mask : vertexFragmentStages()), defines, descriptions);
}

} // namespace OGLHelpers
} // namespace Qvx
