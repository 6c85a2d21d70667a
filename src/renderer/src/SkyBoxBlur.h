#pragma once

// The environment panorama pre-filtered for rough reflections and a blurred background: level i of the result's
// mip chain holds the panorama blurred with a Gaussian whose radius doubles per level. Separable: the vertical
// direction is a 33-tap Gaussian on the GPU over the panorama halved in height per level; the horizontal one
// integrates boxes over per-row prefix sums made on the CPU between the passes, wider towards the poles.

#include "shaders/src/TextureCache.h"

#include <boost/core/noncopyable.hpp>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx {

namespace OglUtils {
class OglContextData;
}

class SkyBoxBlur : private boost::noncopyable
{
public:
    // Builds the programs in the context's program cache; that context must be current.
    explicit SkyBoxBlur(OglUtils::OglContextData* context);
    virtual ~SkyBoxBlur();

    // Whether the three programs were built.
    bool isValid() const;

    // The blurred, mip-mapped copy of a 32-bit float RGBA panorama; levels 0 to L - 1 are rendered, L being
    // floor(log2(max(W, H))). Without its programs it returns the input itself. Runs with the context current
    // and blocks until done.
    OGLHelpers::SharedTexture blur(const OGLHelpers::SharedTexture& input);

    // The number of levels rendered for a panorama of that size (L above).
    static std::uint32_t renderedLevelCount(std::uint32_t width, std::uint32_t height);
    // The heights of the reduced panorama at each rendered level: H, then halved upwards.
    static std::vector<std::uint32_t> sourceHeights(std::uint32_t width, std::uint32_t height);
    // How many pool jobs the prefix sums of that many rows take: none below 256 rows (the calling thread does
    // them), else one per 128 rows.
    static std::uint32_t rowSumJobCount(std::uint32_t rows);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
