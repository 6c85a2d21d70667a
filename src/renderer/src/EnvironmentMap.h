#pragma once

// The environment map that lights the viewport: an image resource holding a latitude-longitude panorama turned
// into a float texture with its mip chain, a blurred copy, its irradiance matrices and its light rays. What
// costs time is done once per image: the matrices and rays are kept in the resource's meta data, and the
// converted and blurred textures are shared by every user of the resource while one of them holds them.

#include "renderer/src/EnvironmentLighting.h"
#include "resources/src/ResourceMetaData.h"
#include "shaders/src/TextureCache.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace Qvx {

class ResourceImage;

namespace OglUtils {
class OglContextData;
}

struct EnvironmentMap
{
    OGLHelpers::SharedTexture texture; // GL_RGBA32F, mip-mapped
    OGLHelpers::SharedTexture blurredTexture;
    std::uint64_t maxLod = 0; // the index of the texture's last mip level
    IrradianceMatrices irradiance;
    std::vector<LightRay> lightRays;
    QString url; // what updateEnvironmentMap last loaded

    bool isValid() const { return texture && texture->id() != 0; }
};

// The record of the image resource at `url`; the default record (and a log line) when it names no image. Runs
// with the context current.
EnvironmentMap loadEnvironmentMap(OglUtils::OglContextData& context, const QString& url);

// Loads `url` into the record unless it is the URL the record was last loaded for; a URL that failed is not
// tried again until another one is set.
void updateEnvironmentMap(const QString& url, OglUtils::OglContextData& context, EnvironmentMap& record);

// A GL_RGBA32F, mip-mapped copy of the texture with alpha 1, grey sources spread to red, green and blue. The
// source itself when the conversion program cannot be built.
OGLHelpers::SharedTexture convertToFloatTexture(
    OglUtils::OglContextData& context, const OGLHelpers::SharedTexture& source);

namespace EnvironmentMapKeys {
const ResourceMetaData::Key& irradianceMatrices(); // "envmap-irrad-matrices"
const ResourceMetaData::Key& lightRays(); // "envmap-light-rays"
const ResourceMetaData::Key& blurredUuid(); // "envmap-blurred-uuid"
const ResourceMetaData::Key& floatUuid(); // "envmap-32f-uuid"
} // namespace EnvironmentMapKeys

// The texture shared under the identifier the resource's meta data holds for `key` (made and stored there on
// first use): the one some holder still keeps alive, else what `factory` makes, registered under it.
OGLHelpers::SharedTexture sharedEnvironmentTexture(
    ResourceImage* image, const ResourceMetaData::Key& key, const std::function<OGLHelpers::SharedTexture()>& factory);

// What the loads of the process computed, for tests and diagnostics.
struct EnvironmentMapCounters
{
    std::uint64_t irradianceComputations = 0;
    std::uint64_t lightRayComputations = 0;
    std::uint64_t blurs = 0;
    std::uint64_t conversions = 0;
};
EnvironmentMapCounters environmentMapCounters();

} // namespace Qvx
