#version 330
//: metadata {
//:   "mdl": "mdl::alg::materials::skin_metallic_roughness::skin_metallic_roughness"
//: }

//: state cull_face off
//: state blend over_premult

//: stacks [
//:   {"id": "layer1", "label": "Base", "channels": [{"id": "basecolor", "type": "color"}, {"id": "roughness"}]}
//: ]
//: materials [
//:   {"id": "mat1", "label": "Gold", "default_color": [1.0, 0.8, 0.3], "size": 256}
//: ]

//: param auto channel_basecolor
uniform SamplerSparse basecolor_tex;
//: param auto layer1.roughness
uniform SamplerSparse layer1_roughness;
//: param auto mat1.basecolor
uniform SamplerSparse mat1_basecolor;
//: param custom {
//:   "default": 0.33,
//:   "label": "Alpha threshold",
//:   "min": 0.0,
//:   "max": 1.0,
//:   "group": "Common Parameters"
//: }
uniform float alpha_threshold;
//: param custom { "default": false, "label": "Alpha dithering" }
uniform bool alpha_dither;
//: param auto
//: environment_max_lod
uniform float maxLod;

void shade(V2F inputs)
{
    vec3 color = getBaseColor(basecolor_tex, inputs.sparse_coord); // "é" in a comment
    diffuseShadingOutput(color);
}
