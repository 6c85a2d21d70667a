#pragma once

// Level 0 of a texture group's resolved texture on the CPU, in the texture's own pixel format with its rows laid
// end to end: a plain GL texture read by GL, a texture of the sparse pool fetched through the pool. Blocks until
// the texels are in place; runs on a thread whose current context sees the texture, and which the pool does not
// wait for.
#include "renderer/src/TexturesGroup.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace Qvx {

namespace OglUtils {
class OglContextData;
}

struct TextureReadResult
{
    QByteArray texels;
    OglUtils::OglTextureDesc desc;
};

TextureReadResult readTexture(const TextureReference& texture, OglUtils::OglContextData& context);
// Resizes `texels` to the level's size and fills it; returns the level's description (flags 3 for a pool
// texture).
OglUtils::OglTextureDesc readTextureInto(
    const TextureReference& texture, OglUtils::OglContextData& context, std::vector<uint8_t>* texels);

// The names the viewport scene and the paint viewer use.
inline TextureReadResult readTextureData(const TextureReference& texture, OglUtils::OglContextData& context)
{
    return readTexture(texture, context);
}
inline TextureReadResult readBackTexture(const TextureReference& texture, OglUtils::OglContextData& context)
{
    return readTexture(texture, context);
}

} // namespace Qvx
