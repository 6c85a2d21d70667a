//- Tavrel Limnex shader library: lib-random.glsl
//- Random numbers and sample sequences.
//-   float getBlueNoiseThreshold()                 (fragment stage only)
//-   float getBlueNoiseThresholdTemporal()         (fragment stage only)
//-   float fibonacci1D(int i)
//-   vec2 fibonacci2D(int i, int nbSamples)
//-   vec2 fibonacci2DDitheredTemporal(int i, int nbSamples)   (fragment stage only)

import lib-defines.glsl

//: param auto texture_blue_noise
uniform sampler2D qvx_blue_noise_tex;
//: param auto random_seed
uniform int qvx_random_seed;

#ifdef SHADER_FRAGMENT
float getBlueNoiseThreshold() { return texture(qvx_blue_noise_tex, gl_FragCoord.xy / 256.0).x + 0.5 / 65536.0; }

float getBlueNoiseThresholdTemporal()
{
  return fract(getBlueNoiseThreshold() + M_GOLDEN_RATIO * float(qvx_random_seed));
}
#endif

float fibonacci1D(int i) { return fract((float(i) + 1.0) * M_GOLDEN_RATIO); }

vec2 fibonacci2D(int i, int nbSamples) { return vec2((float(i) + 0.5) / float(nbSamples), fibonacci1D(i)); }

#ifdef SHADER_FRAGMENT
vec2 fibonacci2DDitheredTemporal(int i, int nbSamples)
{
  vec2 s = fibonacci2D(i, nbSamples);
  s.x += getBlueNoiseThresholdTemporal();
  return s;
}
#endif
