//- Tavrel Limnex shader library: lib-pom.glsl
//- Parallax occlusion mapping on the displacement channel. Import lib-normal.glsl first (HEIGHT_FACTOR).
//-   vec2 getParallaxOffset(SparseCoord coord, vec3 viewTS)
//-   void applyParallaxOffset(inout V2F inputs, vec3 viewTS)     (fragment stage only)

import lib-sampler.glsl

#ifndef QVX_IS_2D_VIEW
#define QVX_IS_2D_VIEW
//: param auto is_2d_view
uniform bool is2DView;
#endif
//: param auto channel_displacement
uniform SamplerSparse displacement_texture;

//: param custom { "default": false, "label": "Enable", "group": "Parallax Occlusion Mapping" }
uniform bool usePOM;
//: param custom { "default": 1.0, "label": "Strength", "min": 0.01, "max": 10.0, "group": "Parallax Occlusion Mapping" }
uniform float pomStrength;
//: param custom { "default": 4, "label": "Minimum samples", "min": 1, "max": 64, "group": "Parallax Occlusion Mapping" }
uniform int minPOMSamples;
//: param custom { "default": 16, "label": "Maximum samples", "min": 1, "max": 64, "group": "Parallax Occlusion Mapping" }
uniform int maxPOMSamples;

float pomHeight(vec2 tex_coord, vec2 dfdx, vec2 dfdy)
{
  return getDisplacement(textureGrad(displacement_texture.tex, tex_coord, dfdx, dfdy));
}

vec2 getParallaxOffset(SparseCoord coord, vec3 viewTS)
{
  if (!usePOM || is2DView || !displacement_texture.is_set)
    return vec2(0.0);
  vec2 dfdx, dfdy;
  textureSparseQueryGrad(dfdx, dfdy, displacement_texture, coord);

  int nbSteps = max(1, int(mix(float(maxPOMSamples), float(minPOMSamples), viewTS.z)));
  float amplitude = 4.0 * pomStrength / (HEIGHT_FACTOR * max(1e-4, abs(viewTS.z)) * float(nbSteps));
  vec3 rayStep = vec3(-amplitude * viewTS.xy, -2.0 / float(nbSteps));
  vec3 rayPos = vec3(coord.tex_coord, 1.0);
  float height = pomHeight(rayPos.xy, dfdx, dfdy);
  int steps = 0;
  while (steps < nbSteps && height < rayPos.z) {
    rayPos += rayStep;
    height = pomHeight(rayPos.xy, dfdx, dfdy);
    ++steps;
  }
  if (steps == 0)
    return vec2(0.0);

  // Secant refinement between the last point above the surface and the first below.
  vec3 above = rayPos - rayStep;
  float aboveHeight = pomHeight(above.xy, dfdx, dfdy);
  for (int i = 0; i < 3 && abs(height - rayPos.z) > 1e-3; ++i) {
    float d0 = above.z - aboveHeight;
    float d1 = rayPos.z - height;
    float t = d0 / max(1e-8, d0 - d1);
    vec3 mid = above + t * (rayPos - above);
    float midHeight = pomHeight(mid.xy, dfdx, dfdy);
    if (mid.z > midHeight) {
      above = mid;
      aboveHeight = midHeight;
    } else {
      rayPos = mid;
      height = midHeight;
    }
  }
  return rayPos.xy - coord.tex_coord;
}

#ifdef SHADER_FRAGMENT
void applyParallaxOffset(inout V2F inputs, vec3 viewTS)
{
  vec2 offset = getParallaxOffset(inputs.sparse_coord, viewTS);
  if (any(notEqual(offset, vec2(0.0)))) {
    inputs.tex_coord += offset;
    inputs.sparse_coord = getSparseCoord(inputs.tex_coord);
  }
}
#endif
