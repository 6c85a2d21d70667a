//- Tavrel Limnex shader library: lib-sampler.glsl
//- Channel getters. A scalar channel texel holds the value premultiplied by coverage in red and the
//- coverage in green; a colour channel holds premultiplied colour in rgb and coverage in alpha. Every
//- getter returns value + default * (1 - coverage), so unpainted texels give the channel's default.
//-   float getGlossiness, getRoughness, getMetallic, getAnisotropyLevel, getAnisotropyAngle, getOpacity,
//-         getHeight, getDisplacement, getSpecularLevel, getScattering (vec4 texel | SamplerSparse, SparseCoord)
//-   vec3 getBaseColor, getDiffuse, getSpecularColor (vec4 texel | SamplerSparse, SparseCoord)
//-   float getAO(SparseCoord coord[, bool is_premult])
//-   float getShadowFactor()                                   (fragment stage only)
//-   vec2 generateAnisotropicRoughness(float roughness, float anisoLevel)
//-   vec3 generateDiffuseColor(vec3 baseColor, float metallic)
//-   vec3 generateSpecularColor([float specularLevel,] vec3 baseColor, float metallic)

import lib-defines.glsl
import lib-sparse.glsl

#define DEFAULT_BASE_COLOR 0.5
#define DEFAULT_ROUGHNESS 0.3
#define DEFAULT_METALLIC 0.0
#define DEFAULT_ANISOTROPY_LEVEL 0.0
#define DEFAULT_ANISOTROPY_ANGLE 0.0
#define DEFAULT_OPACITY 1.0
#define DEFAULT_AO 1.0
#define DEFAULT_SPECULAR_LEVEL 0.5
#define DEFAULT_HEIGHT 0.0
#define DEFAULT_DISPLACEMENT 0.0
#define DEFAULT_SCATTERING 0.0

//: param auto ao_blending_mode
uniform int ao_blending_mode;
//: param auto texture_ao
uniform SamplerSparse base_ao_tex;
//: param auto channel_ao
uniform SamplerSparse ao_tex;
//: param auto shadow_mask_enable
uniform bool sm_enable;
//: param auto shadow_mask_opacity
uniform float sm_opacity;
//: param auto shadow_mask
uniform sampler2D sm_tex;
//: param auto screen_size
uniform vec4 screen_size;
//: param custom { "default": 0.75, "label": "AO Intensity", "min": 0.00, "max": 1.0, "group": "Common Parameters" }
uniform float ao_intensity;

float getGlossiness(vec4 sampledValue) { return sampledValue.r + (1.0 - DEFAULT_ROUGHNESS) * (1.0 - sampledValue.g); }
float getRoughness(vec4 sampledValue) { return sampledValue.r + DEFAULT_ROUGHNESS * (1.0 - sampledValue.g); }
float getMetallic(vec4 sampledValue) { return sampledValue.r + DEFAULT_METALLIC * (1.0 - sampledValue.g); }
float getAnisotropyLevel(vec4 sampledValue) { return sampledValue.r + DEFAULT_ANISOTROPY_LEVEL * (1.0 - sampledValue.g); }
float getAnisotropyAngle(vec4 sampledValue)
{
  return M_2PI * (sampledValue.r + DEFAULT_ANISOTROPY_ANGLE * (1.0 - sampledValue.g));
}
float getOpacity(vec4 sampledValue) { return sampledValue.r + DEFAULT_OPACITY * (1.0 - sampledValue.g); }
float getHeight(vec4 sampledValue) { return sampledValue.r + DEFAULT_HEIGHT * (1.0 - sampledValue.g); }
float getDisplacement(vec4 sampledValue) { return sampledValue.r + DEFAULT_DISPLACEMENT * (1.0 - sampledValue.g); }
float getSpecularLevel(vec4 sampledValue) { return sampledValue.r + DEFAULT_SPECULAR_LEVEL * (1.0 - sampledValue.g); }
float getScattering(vec4 sampledValue) { return sampledValue.r + DEFAULT_SCATTERING * (1.0 - sampledValue.g); }
vec3 getBaseColor(vec4 sampledValue) { return sampledValue.rgb + vec3(DEFAULT_BASE_COLOR) * (1.0 - sampledValue.a); }
vec3 getDiffuse(vec4 sampledValue) { return sampledValue.rgb + vec3(DEFAULT_BASE_COLOR) * (1.0 - sampledValue.a); }
vec3 getSpecularColor(vec4 sampledValue)
{
  vec3 specColor = sampledValue.rgb + vec3(DEFAULT_BASE_COLOR) * (1.0 - sampledValue.a);
  vec3 defaultF0 = vec3(0.04);
  return mix(specColor, defaultF0, (1.0 - sampledValue.a));
}

// Sparse forms: a channel missing from the texture set gives its default.
#define QVX_SPARSE_GETTER(Type, name, fallback) Type name(SamplerSparse s, SparseCoord coord) { return s.is_set ? name(textureSparse(s, coord)) : Type(fallback); } Type name(sampler2D s, vec2 tex_coord) { return name(texture(s, tex_coord)); }

QVX_SPARSE_GETTER(float, getGlossiness, 1.0 - DEFAULT_ROUGHNESS)
QVX_SPARSE_GETTER(float, getRoughness, DEFAULT_ROUGHNESS)
QVX_SPARSE_GETTER(float, getMetallic, DEFAULT_METALLIC)
QVX_SPARSE_GETTER(float, getAnisotropyLevel, DEFAULT_ANISOTROPY_LEVEL)
QVX_SPARSE_GETTER(float, getOpacity, DEFAULT_OPACITY)
QVX_SPARSE_GETTER(float, getHeight, DEFAULT_HEIGHT)
QVX_SPARSE_GETTER(float, getDisplacement, DEFAULT_DISPLACEMENT)
QVX_SPARSE_GETTER(float, getSpecularLevel, DEFAULT_SPECULAR_LEVEL)
QVX_SPARSE_GETTER(float, getScattering, DEFAULT_SCATTERING)
QVX_SPARSE_GETTER(vec3, getBaseColor, DEFAULT_BASE_COLOR)
QVX_SPARSE_GETTER(vec3, getDiffuse, DEFAULT_BASE_COLOR)
QVX_SPARSE_GETTER(vec3, getSpecularColor, 0.04)

float getAnisotropyAngle(sampler2D s, vec2 tex_coord) { return getAnisotropyAngle(texture(s, tex_coord)); }

// An angle moved by a full turn so that it lies within half a turn of the reference.
float unwrapAngle(float angle, float reference)
{
  float d = angle - reference;
  return d > M_PI ? angle - M_2PI : (d < -M_PI ? angle + M_2PI : angle);
}

// Bilinear filtering of angles on one level: a turn-wrapping hardware filter would average 0.99 and 0.01
// turns to half a turn.
float anisotropyAngleAtLevel(SamplerSparse s, vec2 tex_coord, int level)
{
  ivec2 size = max(textureSize(s.tex, level), ivec2(1));
  vec2 p = tex_coord * vec2(size) - 0.5;
  ivec2 i0 = ivec2(floor(p));
  vec2 f = p - floor(p);
  ivec2 c00 = ((i0 % size) + size) % size;
  ivec2 c11 = (((i0 + ivec2(1)) % size) + size) % size;
  float a00 = getAnisotropyAngle(texelFetch(s.tex, c00, level));
  float a10 = unwrapAngle(getAnisotropyAngle(texelFetch(s.tex, ivec2(c11.x, c00.y), level)), a00);
  float a01 = unwrapAngle(getAnisotropyAngle(texelFetch(s.tex, ivec2(c00.x, c11.y), level)), a00);
  float a11 = unwrapAngle(getAnisotropyAngle(texelFetch(s.tex, c11, level)), a00);
  return mix(mix(a00, a10, f.x), mix(a01, a11, f.x), f.y);
}

#ifdef SHADER_FRAGMENT
float getAnisotropyAngle(SamplerSparse s, SparseCoord coord)
{
  if (!s.is_set)
    return DEFAULT_ANISOTROPY_ANGLE;
  float lod = max(0.0, textureSparseQueryLod(s, coord) + uvtile_lod_bias);
  int level = int(floor(lod));
  int maxLevel = textureQueryLevels(s.tex) - 1;
  float a0 = anisotropyAngleAtLevel(s, coord.tex_coord, min(level, maxLevel));
  float a1 = unwrapAngle(anisotropyAngleAtLevel(s, coord.tex_coord, min(level + 1, maxLevel)), a0);
  return mod(mix(a0, a1, lod - float(level)), M_2PI);
}
#endif

float getAO(SparseCoord coord, bool is_premult)
{
  float ao = DEFAULT_AO;
  if (base_ao_tex.is_set) {
    vec2 baked = textureSparse(base_ao_tex, coord).ra;
    ao = baked.x + DEFAULT_AO * (1.0 - baked.y);
  }
  if (ao_tex.is_set) {
    vec2 channel = textureSparse(ao_tex, coord).rg;
    if (!is_premult)
      channel.x *= channel.y;
    float channelAO = channel.x + DEFAULT_AO * (1.0 - channel.y);
    if (ao_blending_mode == BlendingMode_Replace)
      ao = channelAO;
    else if (ao_blending_mode == BlendingMode_Multiply)
      ao *= channelAO;
  }
  return mix(1.0, ao, ao_intensity);
}

float getAO(SparseCoord coord) { return getAO(coord, true); }

float getAO(sampler2D s, vec2 tex_coord)
{
  vec2 channel = texture(s, tex_coord).rg;
  return mix(1.0, channel.x + DEFAULT_AO * (1.0 - channel.y), ao_intensity);
}

#ifdef SHADER_FRAGMENT
float getShadowFactor()
{
  if (!sm_enable)
    return 1.0;
  vec2 mask = texture(sm_tex, gl_FragCoord.xy * screen_size.zw).xy;
  float factor = mask.y == 0.0 ? mask.x : mask.x / mask.y;
  return mix(1.0, factor, sm_opacity);
}
#endif

vec2 generateAnisotropicRoughness(float roughness, float anisoLevel)
{
  return vec2(roughness, roughness / sqrt(max(1e-8, 1.0 - anisoLevel)));
}

vec3 generateDiffuseColor(vec3 baseColor, float metallic) { return baseColor * (1.0 - metallic); }

vec3 generateSpecularColor(float specularLevel, vec3 baseColor, float metallic)
{
  return mix(vec3(0.08 * specularLevel), baseColor, metallic);
}

vec3 generateSpecularColor(vec3 baseColor, float metallic) { return mix(vec3(0.04), baseColor, metallic); }
