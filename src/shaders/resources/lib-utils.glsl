//- Tavrel Limnex shader library: lib-utils.glsl
//- Colour conversions and dithering.
//-   float|vec3 tonemapSCurve(value, float sigma, float n)
//-   sRGB2linear, linear2sRGB, linear2sRGBOpt, convertOutput (float, vec3, vec4; alpha untouched)
//-   float getDitherThreshold(uvec2 coords)
//-   ditherPostCM, ditherPreSRGB (vec3, vec4)    (fragment stage only)
//-   float RGB2Gray(vec3 rgb)
//-   float specularOcclusionCorrection(float diffuseOcclusion, float metallic, float roughness)

import lib-bayer.glsl

//: param auto conversion_linear_to_srgb
uniform bool convert_to_srgb_opt;

// 0 keeps the output, 1 converts linear to sRGB, anything else sRGB to linear.
uniform int output_conversion_method;

float tonemapSCurve(float value, float sigma, float n)
{
  float pow_value = pow(value, n);
  return pow_value / (pow_value + pow(sigma, n));
}

vec3 tonemapSCurve(vec3 value, float sigma, float n)
{
  vec3 pow_value = pow(value, vec3(n));
  return pow_value / (pow_value + vec3(pow(sigma, n)));
}

float sRGB2linear(float x) { return x <= 0.04045 ? x * 0.0773993808 : pow((x + 0.055) / 1.055, 2.4); }
vec3 sRGB2linear(vec3 rgb) { return vec3(sRGB2linear(rgb.r), sRGB2linear(rgb.g), sRGB2linear(rgb.b)); }
vec4 sRGB2linear(vec4 rgba) { return vec4(sRGB2linear(rgba.rgb), rgba.a); }

float linear2sRGB(float x) { return x <= 0.0031308 ? 12.92 * x : 1.055 * pow(x, 0.41666) - 0.055; }
vec3 linear2sRGB(vec3 rgb) { return vec3(linear2sRGB(rgb.r), linear2sRGB(rgb.g), linear2sRGB(rgb.b)); }
vec4 linear2sRGB(vec4 rgba) { return vec4(linear2sRGB(rgba.rgb), rgba.a); }

float linear2sRGBOpt(float x) { return convert_to_srgb_opt ? linear2sRGB(x) : x; }
vec3 linear2sRGBOpt(vec3 rgb) { return convert_to_srgb_opt ? linear2sRGB(rgb) : rgb; }
vec4 linear2sRGBOpt(vec4 rgba) { return convert_to_srgb_opt ? linear2sRGB(rgba) : rgba; }

float convertOutput(float x)
{
  return output_conversion_method == 0 ? x : (output_conversion_method == 1 ? linear2sRGB(x) : sRGB2linear(x));
}
vec3 convertOutput(vec3 rgb)
{
  return output_conversion_method == 0 ? rgb : (output_conversion_method == 1 ? linear2sRGB(rgb) : sRGB2linear(rgb));
}
vec4 convertOutput(vec4 rgba) { return vec4(convertOutput(rgba.rgb), rgba.a); }

float getDitherThreshold(uvec2 coords) { return bayerMatrix8(coords); }

// The slope of linear2sRGB inverted: a dither step of one output unit in linear terms.
vec3 linear2sRGBInverseSlope(vec3 rgb)
{
  vec3 above = (2.4 / 1.055) * pow(max(rgb, vec3(0.0031308)), vec3(1.4 / 2.4));
  return mix(above, vec3(1.0 / 12.92), lessThan(rgb, vec3(0.0031308)));
}

#ifdef SHADER_FRAGMENT
vec3 ditherPostCM(vec3 color) { return color + 0.004 * (getDitherThreshold(uvec2(gl_FragCoord.xy)) - 0.5); }
vec4 ditherPostCM(vec4 color) { return vec4(ditherPostCM(color.rgb), color.a); }

vec3 ditherPreSRGB(vec3 color)
{
  float amount = 0.004 * (getDitherThreshold(uvec2(gl_FragCoord.xy)) - 0.5);
  return color + amount * linear2sRGBInverseSlope(color);
}
vec4 ditherPreSRGB(vec4 color) { return vec4(ditherPreSRGB(color.rgb), color.a); }
#endif

float RGB2Gray(vec3 rgb) { return 0.299 * rgb.r + 0.587 * rgb.g + 0.114 * rgb.b; }

float specularOcclusionCorrection(float diffuseOcclusion, float metallic, float roughness)
{
  return mix(diffuseOcclusion, 1.0, metallic * (1.0 - roughness) * (1.0 - roughness));
}
