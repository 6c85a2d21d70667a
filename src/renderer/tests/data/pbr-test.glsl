// The renderer tests' PBR shader: base colour, roughness, metallic, normal, height and emissive channels lit by
// the environment's irradiance, with two tweaks of its own.
import lib-pbr.glsl
import lib-sampler.glsl

//: param auto channel_basecolor
uniform SamplerSparse basecolor_tex;
//: param auto channel_roughness
uniform SamplerSparse roughness_tex;
//: param auto channel_metallic
uniform SamplerSparse metallic_tex;
//: param auto channel_normal
uniform SamplerSparse normal_tex;
//: param auto channel_height
uniform SamplerSparse height_tex;
//: param auto channel_emissive
uniform SamplerSparse glow_tex;

//: param custom { "default": 1.0, "label": "Albedo gain", "min": 0.0, "max": 4.0 }
uniform float albedo_gain;
//: param custom { "default": [0.0, 0.0, 0.0], "label": "Glow", "widget": "color" }
uniform vec3 glow;

void shade(V2F inputs)
{
  float height = getHeight(textureSparse(height_tex, inputs.sparse_coord));
  // Lower ground a little darker.
  vec3 baseColor = getBaseColor(textureSparse(basecolor_tex, inputs.sparse_coord)) * albedo_gain * mix(0.9, 1.0, height);
  float roughness = getRoughness(textureSparse(roughness_tex, inputs.sparse_coord));
  float metallic = getMetallic(textureSparse(metallic_tex, inputs.sparse_coord));
  vec3 normalTS = normalUnpack(textureSparse(normal_tex, inputs.sparse_coord), base_normal_y_coeff);
  LocalVectors vectors = computeLocalFrame(inputs, normalize(tangentSpaceToWorldSpace(normalTS, inputs)), 0.0);
  float ndv = max(dot(vectors.normal, vectors.eye), 0.0);
  vec3 F0 = mix(vec3(0.04), baseColor, metallic);
  albedoOutput(baseColor * (1.0 - metallic));
  diffuseShadingOutput(pbrComputeDiffuse(vectors.normal, vec3(1.0)));
  vec3 fresnelTerm = F0 + (vec3(1.0) - F0) * pow(1.0 - ndv, 5.0);
  specularShadingOutput(fresnelTerm * envIrradiance(reflect(-vectors.eye, vectors.normal)) * (1.0 - roughness));
  emissiveColorOutput(glow + textureSparse(glow_tex, inputs.sparse_coord).rgb);
}
