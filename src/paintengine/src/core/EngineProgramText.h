#pragma once

#include <string>

// The text pieces every engine program is assembled from: the version header, one feature define per switch
// (a disabled switch is the piece "\n", so a program always has the same number of pieces), then a body that
// starts with the sampling prelude.
namespace Qvx::PaintEngine::ProgramText {

// "#version 330\n#define QVX_SL_330 1 \n"
extern const char* const kVersionHeader;
// "#version 430\n#define QVX_SL_330 1 \n#define QVX_SL_430 1 \n"
extern const char* const kComputeHeader;
// The nine lines of the fragment prelude, each ending in one blank and a line break.
extern const char* const kFragmentPrelude;
// The vertex prelude with its switch between GLSL 330 and the older attribute and varying forms.
extern const char* const kVertexPrelude;
// The QVX_SAMPLER macro and hnormalize, which compute programs start with.
extern const char* const kSamplerPrelude;
// "\n", the piece of a disabled feature.
extern const char* const kOff;

extern const char* const kFeatureRG; // "#define QVX_SL_RG \n"
extern const char* const kFeatureR; // "#define QVX_SL_R \n"
extern const char* const kFeatureUV0;
extern const char* const kFeatureUV1;
extern const char* const kFeatureUV2;

// "#define QVX_SL_" + name + " \n", or "\n" when off.
std::string featureDefine(const char* name, bool on);

// Whole stages of the whole-texture passes.
const std::string& fullScreenVertexSource();
const std::string& copyFragmentSource();
const std::string& fillFragmentSource();
// Body of the premultiply stage (after the header and the RG piece).
const std::string& premultiplyFragmentBody();

} // namespace Qvx::PaintEngine::ProgramText
