/*
 * Default hand-over for a source with a single texture: takeTextures fetches it through texture(),
 * so that function's need for a current GL context applies here too.
 */
#include "renderer/src/ITextureSource.h"

#include "oglutils/src/OglTexture.h"

namespace Qvx {

std::vector<PlacedTexture> ITextureSource::takeTextures()
{
    const OglUtils::OglTexture lent = texture();
    if (lent.id == 0)
        return {};
    // `owned` stays false, so the caller must not delete the name.
    PlacedTexture placed;
    placed.name = lent.id;
    placed.width = lent.desc.width;
    placed.height = lent.desc.height;
    placed.internalFormat = lent.desc.internalFormat;
    return { placed };
}

} // namespace Qvx
