//- Tavrel Limnex shader library: lib-normal.glsl
//- Normal maps and height.
//-   vec3 normalBlend(vec3 baseNormal, vec3 overNormal)            (whiteout blending)
//-   vec3 normalBlendOriented(vec3 baseNormal, vec3 overNormal)    (reoriented normal mapping)
//-   vec3 normalFade(vec3 normal, float attenuation)
//-   vec3 normalUnpack(vec4 normal_alpha[, float y_coeff])
//-   vec3 normalFromHeight(SparseCoord coord, float height_force)
//-   vec3 getTSNormal(SparseCoord coord[, vec3 normalFromHeight])
//-   vec3 computeWSBaseNormal(SparseCoord coord, vec3 tangent, vec3 bitangent, vec3 normal)
//-   vec3 computeWSNormal(SparseCoord coord, vec3 tangent, vec3 bitangent, vec3 normal)

import lib-defines.glsl
import lib-sparse.glsl

const float HEIGHT_FACTOR = 400.0;

//: param auto channel_height
uniform SamplerSparse height_texture;
//: param auto channel_normal
uniform SamplerSparse normal_texture;
//: param auto texture_normal
uniform SamplerSparse base_normal_texture;
//: param auto normal_blending_mode
uniform int normal_blending_mode;
//: param auto normal_y_coeff
uniform float base_normal_y_coeff;

vec3 normalBlend(vec3 baseNormal, vec3 overNormal)
{
  return normalize(vec3(baseNormal.xy + overNormal.xy, baseNormal.z * overNormal.z));
}

vec3 normalBlendOriented(vec3 baseNormal, vec3 overNormal)
{
  baseNormal.z += 1.0;
  overNormal.xy = -overNormal.xy;
  return normalize(baseNormal * dot(baseNormal, overNormal) - overNormal * baseNormal.z);
}

// Flattens a normal toward (0, 0, 1): the angle to the vertical is scaled by the attenuation.
vec3 normalFade(vec3 normal, float attenuation)
{
  if (attenuation < 1.0 && normal.z < 1.0) {
    float phi = attenuation * acos(normal.z);
    normal.xy *= 1.0 / sqrt(1.0 - normal.z * normal.z) * sin(phi);
    normal.z = cos(phi);
  }
  return normal;
}

vec3 normalUnpack(vec4 normal_alpha, float y_coeff)
{
  if (normal_alpha.a == 0.0 || normal_alpha.xyz == vec3(0.0))
    return vec3(0.0, 0.0, 1.0);
  vec3 normal = normal_alpha.xyz / normal_alpha.a * 2.0 - vec3(1.0);
  normal.y *= y_coeff;
  normal.z = max(1e-3, normal.z);
  normal = normalize(normal);
  return normalFade(normal, normal_alpha.a);
}

vec3 normalUnpack(vec4 normal_alpha) { return normalUnpack(normal_alpha, 1.0); }

vec3 normalFromHeight(SparseCoord coord, float height_force)
{
  if (!height_texture.is_set)
    return vec3(0.0, 0.0, 1.0);
  vec2 dfdx, dfdy;
  textureSparseQueryGrad(dfdx, dfdy, height_texture, coord);
  // One tap per screen pixel, at least one texel apart.
  vec2 d = max(vec2(max(abs(coord.dfdx.x), abs(coord.dfdy.x)), max(abs(coord.dfdx.y), abs(coord.dfdy.y))),
      height_texture.size.zw);
  vec2 uv = coord.tex_coord;
  float left = textureGrad(height_texture.tex, uv + vec2(-d.x, 0.0), dfdx, dfdy).r;
  float right = textureGrad(height_texture.tex, uv + vec2(d.x, 0.0), dfdx, dfdy).r;
  float top = textureGrad(height_texture.tex, uv + vec2(0.0, d.y), dfdx, dfdy).r;
  float bottom = textureGrad(height_texture.tex, uv + vec2(0.0, -d.y), dfdx, dfdy).r;
  float leftTop = textureGrad(height_texture.tex, uv + vec2(-d.x, d.y), dfdx, dfdy).r;
  float rightTop = textureGrad(height_texture.tex, uv + vec2(d.x, d.y), dfdx, dfdy).r;
  float leftBottom = textureGrad(height_texture.tex, uv + vec2(-d.x, -d.y), dfdx, dfdy).r;
  float rightBottom = textureGrad(height_texture.tex, uv + vec2(d.x, -d.y), dfdx, dfdy).r;
  vec2 gradient = (0.5 * height_force / d)
      * vec2(2.0 * (left - right) + leftTop - rightTop + leftBottom - rightBottom,
          2.0 * (bottom - top) + rightBottom - rightTop + leftBottom - leftTop);
  return normalize(vec3(gradient, HEIGHT_FACTOR));
}

vec3 getTSNormal(SparseCoord coord, vec3 normalFromHeight)
{
  vec3 baked = base_normal_texture.is_set
      ? normalUnpack(textureSparse(base_normal_texture, coord), base_normal_y_coeff) : vec3(0.0, 0.0, 1.0);
  vec3 normal = normalBlendOriented(baked, normalFromHeight);
  if (normal_texture.is_set) {
    vec3 channelNormal = normalUnpack(textureSparse(normal_texture, coord));
    if (normal_blending_mode == BlendingMode_Replace)
      normal = normalBlendOriented(normalFromHeight, channelNormal);
    else if (normal_blending_mode == BlendingMode_NM_Combine)
      normal = normalBlendOriented(normal, channelNormal);
  }
  return normal;
}

vec3 getTSNormal(SparseCoord coord) { return getTSNormal(coord, normalFromHeight(coord, 1.0)); }

vec3 getTSNormal(sampler2D normalMap, vec2 tex_coord) { return normalUnpack(texture(normalMap, tex_coord)); }

vec3 computeWSBaseNormal(SparseCoord coord, vec3 tangent, vec3 bitangent, vec3 normal)
{
  vec3 n = normal_texture.is_set
      ? normalUnpack(textureSparse(normal_texture, coord), base_normal_y_coeff) : vec3(0.0, 0.0, 1.0);
  return normalize(n.x * tangent + n.y * bitangent + n.z * normal);
}

vec3 computeWSNormal(SparseCoord coord, vec3 tangent, vec3 bitangent, vec3 normal)
{
  vec3 n = getTSNormal(coord);
  return normalize(n.x * tangent + n.y * bitangent + n.z * normal);
}
