//- Tavrel Limnex shader library: lib-sss.glsl
//- Subsurface scattering coefficients.
//-   vec4 getSSSCoefficients(float scattering | SparseCoord coord)
//-   vec4 qvx_convertSSSCoefficients(vec3 albedo, vec4 coefficients)   (for the skeletons)

import lib-sampler.glsl

//: param auto channel_scattering
uniform SamplerSparse sss_tex;
//: param auto scene_original_radius
uniform float sssSceneScale;

//: param custom {
//:   "default": true,
//:   "label": "Enable",
//:   "group": "Subsurface Scattering Parameters",
//:   "description": "<html><head/><body><p>Enables the subsurface scattering of this shader. It needs <b>Subsurface Scattering</b> enabled in the display settings and a <b>Scattering</b> channel in the texture set.</p></body></html>"
//: }
uniform bool sssEnabled;
//: param custom {
//:   "default": 1,
//:   "label": "Scattering Type",
//:   "widget": "combobox",
//:   "values": { "Translucent": 0, "Skin": 1 },
//:   "group": "Subsurface Scattering Parameters",
//:   "description": "<html><head/><body><p>How light spreads under the surface. Needs <b>Subsurface Scattering</b> enabled in the display settings and a <b>Scattering</b> channel in the texture set.</p></body></html>"
//: }
uniform int sssType;
//: param custom {
//:   "default": 0.5,
//:   "label": "Scale",
//:   "min": 0.01,
//:   "max": 1.0,
//:   "group": "Subsurface Scattering Parameters",
//:   "description": "<html><head/><body><p>Distance light travels under the surface, relative to the scene size. Needs <b>Subsurface Scattering</b> enabled in the display settings and a <b>Scattering</b> channel in the texture set.</p></body></html>"
//: }
uniform float sssScale;
//: param custom {
//:   "default": [0.701, 0.301, 0.305],
//:   "label": "Color",
//:   "widget": "color",
//:   "group": "Subsurface Scattering Parameters",
//:   "description": "<html><head/><body><p>Colour of the scattered light. Needs <b>Subsurface Scattering</b> enabled in the display settings and a <b>Scattering</b> channel in the texture set.</p></body></html>"
//: }
uniform vec3 sssColor;

vec4 getSSSCoefficients(float scattering)
{
  if (sssEnabled) {
    // A scene without a radius would divide by zero.
    vec3 coefficients = scattering * sssColor * sssScale / max(sssSceneScale, 1e-8);
    if (any(notEqual(coefficients, vec3(0.0))))
      return vec4(coefficients, 1.0);
  }
  return vec4(0.0);
}

vec4 getSSSCoefficients(SparseCoord coord) { return getSSSCoefficients(getScattering(sss_tex, coord)); }

vec4 qvx_convertSSSCoefficients(vec3 albedo, vec4 coefficients)
{
  vec3 s = vec3(1.0);
  if (sssType == 0) {
    vec3 d = abs(albedo - vec3(0.8));
    s = 7.0 * d * d * d - albedo + vec3(1.85);
  } else if (sssType == 1) {
    s = (3.5 * albedo - vec3(3.8)) * albedo + vec3(2.54);
  }
  return vec4(coefficients.xyz / s, coefficients.w);
}
