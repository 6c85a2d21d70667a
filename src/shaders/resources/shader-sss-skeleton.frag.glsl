#version %{VERSION}
%{FEATURES}
%{SHADER_TYPE}
import shader-extensions.glsl

//- Subsurface scattering, first pass: the diffuse lighting, with the scattering mask in alpha.

#define OPTIMIZE_ALBEDO_OUT
#define OPTIMIZE_SPECULAR_SHADING_OUT
#define OPTIMIZE_EMISSIVE_OUT
import shader-common.frag.glsl
import %{USER_FRAG}
import shader-alpha-test.glsl

layout(location = 0) out vec4 oDiffuse;

void main()
{
  V2F inputs;
  fillV2F(inputs);
  fillDefaultOutputs();
  shade(inputs);
  qvx_alphaTest(outputs_.alpha);
  oDiffuse = vec4(outputs_.diffuseShading, outputs_.sssCoefficients.a);
}
