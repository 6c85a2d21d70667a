//- Tavrel Limnex shader library: lib-emissive.glsl
//- Emission.
//-   vec3 pbrComputeEmissive(SamplerSparse emissive, SparseCoord coord)

import lib-sparse.glsl

//: param auto channel_emissive
uniform SamplerSparse emissive_tex;
//: param custom { "default": 1.0, "label": "Emissive Intensity", "min": 0.0, "max": 100.0, "group": "Common Parameters" }
uniform float emissive_intensity;

vec3 pbrComputeEmissive(SamplerSparse emission, SparseCoord coord)
{
  return emissive_intensity * textureSparse(emission, coord).rgb;
}

vec3 pbrComputeEmissive(sampler2D emission, vec2 tex_coord)
{
  return emissive_intensity * texture(emission, tex_coord).rgb;
}
