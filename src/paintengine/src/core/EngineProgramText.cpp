/*
 * Supplies GLSL source as string pieces and assembles the stages of the whole-texture passes from
 * them. The order of pieces matters: the version header goes first, since GLSL allows only blanks
 * and comments before #version, then come feature defines, then a prelude whose macros the body
 * uses. Assembled stages are built on the first call and returned by reference, so they last until
 * program exit.
 */
#include "paintengine/src/core/EngineProgramText.h"

#include <initializer_list>

namespace Qvx::PaintEngine::ProgramText {

const char* const kVersionHeader = "#version 330\n#define QVX_SL_330 1 \n";
const char* const kComputeHeader = "#version 430\n#define QVX_SL_330 1 \n#define QVX_SL_430 1 \n";
const char* const kOff = "\n";
const char* const kFeatureRG = "#define QVX_SL_RG \n";
const char* const kFeatureR = "#define QVX_SL_R \n";
const char* const kFeatureUV0 = "#define QVX_SL_UV0 \n";
const char* const kFeatureUV1 = "#define QVX_SL_UV1 \n";
const char* const kFeatureUV2 = "#define QVX_SL_UV2 \n";

const char* const kSamplerPrelude = "#define QVX_SAMPLER(name) uniform sampler2D name; \n"
                                    "vec3 hnormalize(vec4 v) { return v.xyz/v.w; } \n";

// QVX_OUT has to be defined before the line that declares ocolor0 with it. Bodies write to
// QVX_FRAGCOLOR and must not declare that output again; the declaration macros bring their own
// semicolon.
const char* const kFragmentPrelude = "#define QVX_SAMPLER(name) uniform sampler2D name; \n"
                                     "vec3 hnormalize(vec4 v) { return v.xyz/v.w; } \n"
                                     "#define QVX_IN(type,name) in type name; \n"
                                     "#define QVX_OUT(type,name) out type name; \n"
                                     "#define QVX_SAMPLE(smp,uv) texture(smp,uv) \n"
                                     "#define QVX_SAMPLELOD(smp, uv, l) textureLod(smp, uv, l) \n"
                                     "#define QVX_SAMPLEGRAD(smp, uv0, uv1, uv2) textureGrad(smp, uv0, uv1, uv2) \n"
                                     "QVX_OUT(vec4,ocolor0) \n"
                                     "#define QVX_FRAGCOLOR ocolor0 \n";

// The modern forms are chosen only if a header that defines QVX_SL_330 precedes this text.
const char* const kVertexPrelude = "#define QVX_SAMPLER(name) uniform sampler2D name; \n"
                                   "vec3 hnormalize(vec4 v) { return v.xyz/v.w; } \n"
                                   "#ifdef QVX_SL_330 \n"
                                   "#define QVX_IN(type,name) in type name; \n"
                                   "#define QVX_OUT(type,name) out type name; \n"
                                   "#define QVX_SAMPLE(smp,uv) texture(smp,uv) \n"
                                   "#else \n"
                                   "#define QVX_IN(type,name) attribute type name; \n"
                                   "#define QVX_OUT(type,name) varying type name; \n"
                                   "#define QVX_SAMPLE(smp,uv) texture2D(smp,uv) \n"
                                   "#endif \n";

namespace {

std::string lines(std::initializer_list<const char*> list)
{
    std::string s;
    for (const char* l : list) {
        s += l;
        s += '\n';
    }
    return s;
}

} // namespace

// The name is the suffix alone: "RG" switched on gives the same text as kFeatureRG.
std::string featureDefine(const char* name, bool on)
{
    return on ? std::string("#define QVX_SL_") + name + " \n" : std::string(kOff);
}

// Needs no vertex attributes: gl_VertexID 0, 1 and 2 give uv0 (0,0), (0,2) and (2,0), hence
// positions (-1,-1), (-1,3) and (3,-1). That one triangle covers the whole clip square, and vuv0
// runs from 0 to 1 across the visible part.
const std::string& fullScreenVertexSource()
{
    static const std::string s = std::string(kVersionHeader) + kVertexPrelude
        + lines({ "QVX_OUT(vec2,vuv0) ", "void main() ", "{ ",
            "vec2 uv0 = vec2(gl_VertexID==2 ? 2.0 : 0.0,gl_VertexID==1 ? 2.0 : 0.0); ",
            "gl_Position = vec4(uv0*2.0-vec2(1.0),0.0,1.0); ", "vuv0 = uv0; ", "} " });
    return s;
}

const std::string& copyFragmentSource()
{
    static const std::string s = std::string(kVersionHeader) + kFragmentPrelude
        + lines({ "QVX_IN(vec2,vuv0) ", "QVX_SAMPLER(usrcsmp) ", "void main() ", "{ ",
            "QVX_FRAGCOLOR = QVX_SAMPLE(usrcsmp,vuv0); ", "} " });
    return s;
}

const std::string& fillFragmentSource()
{
    static const std::string s = std::string(kVersionHeader) + kFragmentPrelude
        + lines({ "uniform vec4 ucolor; ", "void main() ", "{ ", "QVX_FRAGCOLOR = ucolor; ", "} " });
    return s;
}

// The caller puts the version header and the RG piece in front, because the #ifdef is decided by
// what precedes it. With RG, g acts as alpha: r 0.5 and g 0.5 become (0.25, 0.5, 0.5, 0.5).
const std::string& premultiplyFragmentBody()
{
    static const std::string s = std::string(kFragmentPrelude)
        + lines({ "QVX_IN(vec2,vuv0) ", "QVX_SAMPLER(usrcsmp) ", "void main() ", "{ ",
            "vec4 srccol = QVX_SAMPLE(usrcsmp,vuv0); ", "#ifdef QVX_SL_RG ",
            "QVX_FRAGCOLOR = vec4(srccol.r*srccol.g,vec3(srccol.g)); ", "#else ",
            "QVX_FRAGCOLOR = vec4(srccol.rgb*srccol.a,srccol.a); ", "#endif ", "} " });
    return s;
}

} // namespace Qvx::PaintEngine::ProgramText
