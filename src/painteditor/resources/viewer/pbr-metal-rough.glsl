// The viewer's default shader: metal/rough PBR lit by the environment, with the normal and height channels,
// ambient occlusion, shadows and emission.
import lib-pbr.glsl
import lib-sampler.glsl
import lib-normal.glsl

//: param auto channel_basecolor
uniform SamplerSparse basecolor_tex;
//: param auto channel_roughness
uniform SamplerSparse roughness_tex;
//: param auto channel_metallic
uniform SamplerSparse metallic_tex;
//: param auto channel_specularlevel
uniform SamplerSparse specularlevel_tex;

void shade(V2F inputs)
{
  vec3 normal = getTSNormal(inputs.sparse_coord);
  LocalVectors vectors = computeLocalFrame(inputs, normalize(tangentSpaceToWorldSpace(normal, inputs)), 0.0);

  vec3 baseColor = getBaseColor(basecolor_tex, inputs.sparse_coord);
  float roughness = getRoughness(roughness_tex, inputs.sparse_coord);
  float metallic = getMetallic(metallic_tex, inputs.sparse_coord);
  float specularLevel = getSpecularLevel(specularlevel_tex, inputs.sparse_coord);
  vec3 specColor = generateSpecularColor(specularLevel, baseColor, metallic);
  float occlusion = getAO(inputs.sparse_coord) * getShadowFactor();

  albedoOutput(generateDiffuseColor(baseColor, metallic));
  diffuseShadingOutput(occlusion * envIrradiance(vectors.normal));
  specularShadingOutput(occlusion * pbrComputeSpecular(vectors, specColor, roughness));
  emissiveColorOutput(pbrComputeEmissive(emissive_tex, inputs.sparse_coord));
}
