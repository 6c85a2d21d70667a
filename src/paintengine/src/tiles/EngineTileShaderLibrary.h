#pragma once

// GLSL shared by the tile renderers' fragment stages: the normal-map library (normals stored packed in
// [0, 1], alpha as coverage), RGB/HSV conversion, and the high-quality sampling and stencil helpers.

#include <string>

namespace Qvx::PaintEngine::TileShaderText {

// qvxSLNormalizeSafe, Unpack, Pack, FadeFlat, Decode, DecodeMult, DecodePremul, QVX_SL_NORMALBLEND,
// qvxSLNormalBlendCombine, qvxSLNormalBlendOriented, DecodeSigned, EncodeSigned.
const std::string& normalLibrary();
// qvxSLRgbToHsv and qvxSLHsvToRgb on vec3.
const std::string& hsvFunctions();
// The grey stand-ins: hue and saturation 0, value the grey.
const std::string& hsvGreyFunctions();
// qvxSLTentIntegral, qvxSLSample2DMipTail, qvxSLSample2D9tapGrad, qvxSLSample2DHQGrad, qvxSLSample2DHQ,
// qvxSLSample2DHQGradSubpixel and, under QVX_SL_STENCIL, qvxSLStencil (which needs QVX_SL_UVDST).
const std::string& highQualitySampling();

} // namespace Qvx::PaintEngine::TileShaderText
