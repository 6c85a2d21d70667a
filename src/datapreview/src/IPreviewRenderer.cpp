#include "datapreview/src/IPreviewRenderer.h"

#include "datapreview/src/VersionHash.h"

namespace Qvx {

namespace {
// Bumped whenever the preview scenes change their look, so cached previews are recomputed.
constexpr int32_t kRendererVersion = 9;
// The version of the default preview shader, which draws as no shader does.
const char kDefaultShaderVersion[] = "406d1c65b9f27ccc97ff702865880e2cf4f43f2c.shader";
} // namespace

IPreviewRenderer::~IPreviewRenderer() = default;

int32_t previewRendererVersion(const QByteArray& shaderVersion)
{
    if (shaderVersion.isEmpty() || shaderVersion == kDefaultShaderVersion)
        return kRendererVersion;
    const uint64_t seed = versionHash(shaderVersion + QByteArray::number(kRendererVersion));
    return static_cast<int32_t>(static_cast<uint32_t>(seed & 0xffffffffull));
}

int32_t previewRendererVersion(const IPreviewRenderer& renderer)
{
    return previewRendererVersion(renderer.shaderVersion());
}

} // namespace Qvx
