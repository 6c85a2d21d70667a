#version %{VERSION}
%{FEATURES}
%{SHADER_TYPE}
import shader-extensions.glsl

//- The texture-tile visibility pass: which tile and level of UV 0 each fragment needs. Alpha-tested
//- fragments are thinned by a hash of their UV instead of being blended; the user's code is not used.

#define OPTIMIZE_ALPHA_OUT
#define OPTIMIZE_DIFFUSE_SHADING_OUT
#define OPTIMIZE_SPECULAR_SHADING_OUT
#define OPTIMIZE_EMISSIVE_OUT
#define OPTIMIZE_ALBEDO_OUT
#define OPTIMIZE_SSS_COEFFICIENTS_OUT
import shader-common.frag.glsl
import lib-visibility.glsl

uniform bool qvx_alpha_test = false;

layout(location = 0) out uvec4 ocolor0;

// The 32-bit finalisation step of MurmurHash3.
uint qvx_fmix32(uint h)
{
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

void main()
{
  V2F inputs;
  fillV2F(inputs);
  fillDefaultOutputs();
  if (qvx_alpha_test) {
    uint c = floatBitsToUint(inputs.tex_coord.x) ^ floatBitsToUint(inputs.tex_coord.y);
    if ((qvx_fmix32(c) & 0x8000u) != 0u)
      discard;
  }
  ocolor0 = visibilityUVOfFragment(inputs.tex_coord);
}
