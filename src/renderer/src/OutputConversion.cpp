/*
 * Chooses between encoding colour in the shader and writing it linear, and passes the choice to
 * the bound program.
 */
#include "renderer/src/OutputConversion.h"

#include "renderer/src/Compositor.h"

namespace Qvx {
namespace K7Renderer {

OutputConversionMode outputConversionMode(const FrameDescription* frame)
{
    return frame && frame->linearOutput ? LinearTarget : EncodeInProgram;
}

OutputConversionMode outputConversionMode(const RendererParameters& parameters)
{
    return outputConversionMode(parameters.frame);
}

void setOutputConversionUniforms(OglUtils::OglProgram::Binder& binder, OutputConversionMode mode)
{
    // One value drives both uniforms, so dithering and encoding are switched on or off together.
    const GLint convert = mode == LinearTarget ? 0 : 1;
    OglUtils::setInt(binder.uniform("convert_to_srgb_opt"), convert);
    OglUtils::setInt(binder.uniform("dither"), convert);
}

} // namespace K7Renderer
} // namespace Qvx
