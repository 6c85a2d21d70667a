#version %{VERSION}
%{FEATURES}
%{SHADER_TYPE}
import shader-extensions.glsl

//- Subsurface scattering, second pass: what does not scatter, specular and emissive light.

#define OPTIMIZE_DIFFUSE_SHADING_OUT
#define OPTIMIZE_ALBEDO_OUT
#define OPTIMIZE_SSS_COEFFICIENTS_OUT
import shader-common.frag.glsl
import %{USER_FRAG}
import shader-alpha-test.glsl

layout(location = 0) out vec3 oSpecular;

void main()
{
  V2F inputs;
  fillV2F(inputs);
  fillDefaultOutputs();
  shade(inputs);
  qvx_alphaTest(outputs_.alpha);
  oSpecular = outputs_.specularShading + outputs_.emissiveColor;
}
