#version %{VERSION}
%{FEATURES}
%{SHADER_TYPE}
import shader-extensions.glsl

//- The lit colour pass: emissive + albedo * diffuse + specular, then alpha test, quick mask, dithering
//- and sRGB conversion.

#define OPTIMIZE_SSS_COEFFICIENTS_OUT
import shader-common.frag.glsl
import lib-sparse.glsl
import lib-utils.glsl
import %{USER_FRAG}
import shader-alpha-test.glsl
import shader-final-color.glsl

layout(location = 0) out vec4 ocolor0;

void main()
{
  V2F inputs;
  fillV2F(inputs);
  fillDefaultOutputs();
  shade(inputs);
  vec3 color = outputs_.emissiveColor + outputs_.albedo * outputs_.diffuseShading + outputs_.specularShading;
  qvx_alphaTest(outputs_.alpha);
  color = qvx_applyQuickMask(color, inputs.tex_coord);
  ocolor0 = qvx_finishColor(vec4(color, outputs_.alpha));
}
