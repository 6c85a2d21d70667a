#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"

#include <string>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine {

class EngineRenderContext;

// Fills the pixels of a channel texture outside its content with colour diffused from the nearest content
// (a pull-push pyramid on the GPU); covered pixels keep their values. Engine thread only.
enum EnginePadMode : int
{
    PadByAlpha = 1, // opacity is the texture's alpha (G for two components)
    PadByMask = 2, // opacity is the mesh's UV coverage mask
    PadByAlphaAndMask = 3, // the texture's alpha times the mask
};

// The format levels are worked in: 8-bit normalised widened to half float, 16-bit normalised to float, the
// sRGB flag dropped; others unchanged.
GLenum padWorkingFormat(GLenum internalFormat);

// A new pool texture of the source's description holding the padded source; the caller owns it. Modes 2 and
// 3 take the coverage mask (GL_R8 at the texture-set size, from the mesh cache); without one they pad by
// alpha. The source is not changed.
OglUtils::OglTexture padTexture(EngineRenderContext& context, int mode, const OglUtils::OglTexture& source,
    const OglUtils::OglTexture& coverageMask = OglUtils::OglTexture {});

// One level of the pyramid: `level` (premultiplied, w x h) laid over its upsampled, recursively filled half,
// drawn into a new texture of `result`. The optional mask gives the opacity instead of the last component.
OglUtils::OglTexture pullPush(EngineRenderContext& context, const OglUtils::OglTextureDesc& result,
    const OglUtils::OglTexture& level, const OglUtils::OglTexture* mask = nullptr);

// The channel mask pass's two programs: colour times mask, and alpha replaced by mask x alpha (premultiplied
// when asked); both in the working format of the source.
OglUtils::OglTexture maskMultiplyTexture(
    EngineRenderContext& context, const OglUtils::OglTexture& source, const OglUtils::OglTexture& mask);
OglUtils::OglTexture alphaCombineTexture(EngineRenderContext& context, const OglUtils::OglTexture& source,
    const OglUtils::OglTexture& mask, bool combine, bool premultiply);

// The output mask pass: bit 0 premultiplies colour by alpha, bit 1 multiplies by the coverage mask, both
// replace alpha by mask x alpha and premultiply by it; a new pool texture in the working format. Without a
// mask bit 1 is ignored.
OglUtils::OglTexture maskPass(EngineRenderContext& context, int modeBits, const OglUtils::OglTexture& texture,
    const OglUtils::OglTexture& coverageMask = OglUtils::OglTexture {});

// The stage texts, for the reference compiler.
std::vector<std::pair<std::string, std::string>> pullPushProgramTexts();

} // namespace Qvx::PaintEngine
