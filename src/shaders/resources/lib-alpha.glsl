//- Tavrel Limnex shader library: lib-alpha.glsl
//- Alpha test. Call it after all texture sampling: a discard breaks the derivatives of its neighbours.
//-   void alphaKill(float alpha)
//-   void alphaKill(SparseCoord coord)

import lib-sampler.glsl
import lib-random.glsl

//: param auto channel_opacity
uniform SamplerSparse opacity_tex;
//: param custom { "default": 0.33, "label": "Alpha threshold", "min": 0.0, "max": 1.0, "group": "Common Parameters" }
uniform float alpha_threshold;
//: param custom { "default": false, "label": "Alpha dithering", "group": "Common Parameters" }
uniform bool alpha_dither;

#ifdef SHADER_FRAGMENT
void alphaKill(float alpha)
{
  float threshold = alpha_dither ? getBlueNoiseThresholdTemporal() : alpha_threshold;
  if (alpha < threshold)
    discard;
}

void alphaKill(SparseCoord coord) { alphaKill(getOpacity(opacity_tex, coord)); }

void alphaKill(sampler2D s, vec2 tex_coord) { alphaKill(getOpacity(texture(s, tex_coord))); }
#endif
