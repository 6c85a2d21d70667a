//- Tavrel Limnex shader library: shader-common.frag.glsl
//- Declarations shared by every fragment stage.
//-   V2F: the interpolated vertex data handed to shade()
//-   Outputs outputs_: what shade() produces, written through the output macros
//-     alphaOutput, diffuseShadingOutput, specularShadingOutput, emissiveColorOutput, albedoOutput,
//-     sssCoefficientsOutput (each removed when the skeleton defines the matching OPTIMIZE_*_OUT switch)
//-   void fillV2F(out V2F inputs)
//-   void fillDefaultOutputs()

import lib-sparse.glsl

in vec3 var_normal;
in vec3 var_tangent;
in vec3 var_bitangent;
in vec3 var_position;
in vec4 var_color;
in vec2 var_tex_coord0;
in vec2 var_tex_coord1;
in vec2 var_tex_coord2;
in vec2 var_tex_coord3;
in vec2 var_tex_coord4;
in vec2 var_tex_coord5;
in vec2 var_tex_coord6;
in vec2 var_tex_coord7;

struct V2F {
  vec3 normal;
  vec3 tangent;
  vec3 bitangent;
  vec3 position; // world space
  vec4 color[1];
  vec2 tex_coord; // UV set 0
  SparseCoord sparse_coord;
  vec2 multi_tex_coord[8];
};

struct Outputs {
  float alpha;
  vec3 diffuseShading;
  vec3 specularShading;
  vec3 emissiveColor;
  vec3 albedo;
  vec4 sssCoefficients;
};

Outputs outputs_;

void fillDefaultOutputs()
{
  outputs_.alpha = 1.0;
  outputs_.diffuseShading = vec3(0.0);
  outputs_.specularShading = vec3(0.0);
  outputs_.emissiveColor = vec3(0.0);
  outputs_.albedo = vec3(1.0);
  outputs_.sssCoefficients = vec4(0.0);
}

// A pass that ignores an output defines its switch, and the work that feeds it is compiled away.
#ifdef OPTIMIZE_ALPHA_OUT
#define alphaOutput(value)
#else
#define alphaOutput(value) outputs_.alpha = (value)
#endif
#ifdef OPTIMIZE_DIFFUSE_SHADING_OUT
#define diffuseShadingOutput(value)
#else
#define diffuseShadingOutput(value) outputs_.diffuseShading = (value)
#endif
#ifdef OPTIMIZE_SPECULAR_SHADING_OUT
#define specularShadingOutput(value)
#else
#define specularShadingOutput(value) outputs_.specularShading = (value)
#endif
#ifdef OPTIMIZE_EMISSIVE_OUT
#define emissiveColorOutput(value)
#else
#define emissiveColorOutput(value) outputs_.emissiveColor = (value)
#endif
#ifdef OPTIMIZE_ALBEDO_OUT
#define albedoOutput(value)
#else
#define albedoOutput(value) outputs_.albedo = (value)
#endif
#ifdef OPTIMIZE_SSS_COEFFICIENTS_OUT
#define sssCoefficientsOutput(value)
#else
#define sssCoefficientsOutput(value) outputs_.sssCoefficients = (value)
#endif

//: param auto per_frag_binormal
uniform bool perFragBinormal;

void fillV2F(out V2F inputs)
{
  inputs.normal = var_normal;
  inputs.tangent = var_tangent;
  inputs.bitangent = var_bitangent;
  if (perFragBinormal) {
    vec3 bitangent = cross(var_normal, var_tangent);
    inputs.bitangent = dot(bitangent, var_bitangent) < 0.0 ? -bitangent : bitangent;
  }
  inputs.position = var_position;
  inputs.color[0] = var_color;
  inputs.tex_coord = var_tex_coord0;
  inputs.sparse_coord = getSparseCoord(var_tex_coord0);
  inputs.multi_tex_coord[0] = var_tex_coord0;
  inputs.multi_tex_coord[1] = var_tex_coord1;
  inputs.multi_tex_coord[2] = var_tex_coord2;
  inputs.multi_tex_coord[3] = var_tex_coord3;
  inputs.multi_tex_coord[4] = var_tex_coord4;
  inputs.multi_tex_coord[5] = var_tex_coord5;
  inputs.multi_tex_coord[6] = var_tex_coord6;
  inputs.multi_tex_coord[7] = var_tex_coord7;
}
