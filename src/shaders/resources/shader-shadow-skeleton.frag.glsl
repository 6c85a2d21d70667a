#version %{VERSION}
%{FEATURES}
%{SHADER_TYPE}
import shader-extensions.glsl

//- The shadow pass: the world-space base normal and 1 / w of the fragment.

#define OPTIMIZE_ALPHA_OUT
#define OPTIMIZE_DIFFUSE_SHADING_OUT
#define OPTIMIZE_SPECULAR_SHADING_OUT
#define OPTIMIZE_EMISSIVE_OUT
#define OPTIMIZE_ALBEDO_OUT
#define OPTIMIZE_SSS_COEFFICIENTS_OUT
import shader-common.frag.glsl
import %{USER_FRAG}
import lib-normal.glsl

//: state blend none

layout(location = 0) out vec4 ocolor0;

void main()
{
  V2F inputs;
  fillV2F(inputs);
  fillDefaultOutputs();
  shade(inputs);
  vec3 normal = computeWSBaseNormal(inputs.sparse_coord, inputs.tangent, inputs.bitangent, inputs.normal);
  ocolor0 = vec4(normal, 1.0 / gl_FragCoord.w);
}
