#pragma once

// How the colour a program writes reaches its target. A target that stores linear colour (float, half float, or
// sRGB-encoded so that GL encodes on write) takes the linear values as they are; any other target stores display
// values, so the programs encode to sRGB themselves and dither first so that smooth gradients do not band.

#include "oglutils/src/OglProgram.h"

#include <cstdint>

namespace Qvx {
namespace K7Renderer {

struct FrameDescription;
struct RendererParameters;

enum OutputConversionMode : int32_t
{
    // The program encodes linear colour to sRGB, dithered.
    EncodeInProgram = 0,
    // The target takes linear colour: the program neither dithers nor encodes.
    LinearTarget = 1,
};

// LinearTarget for a frame whose target stores linear colour, else EncodeInProgram (also without a frame).
OutputConversionMode outputConversionMode(const FrameDescription* frame);
// The mode of the frame the draw goes to.
OutputConversionMode outputConversionMode(const RendererParameters& parameters);

// Sets "convert_to_srgb_opt" and "dither" of the bound program to 1, or both to 0 under LinearTarget.
void setOutputConversionUniforms(OglUtils::OglProgram::Binder& binder, OutputConversionMode mode);

} // namespace K7Renderer
} // namespace Qvx
