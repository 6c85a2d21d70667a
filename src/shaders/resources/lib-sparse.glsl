//- Tavrel Limnex shader library: lib-sparse.glsl
//- Sampling of the document's channel textures, which may be partially resident.
//-   SamplerSparse: a channel texture with its size, whether it exists and its loaded-level selector.
//-   SparseCoord: a texture coordinate with its screen derivatives and reference level.
//-   SparseCoord getSparseCoord(vec2 tex_coord)              (fragment stage only)
//-   SparseCoord getSparseCoordLod0(vec2 tex_coord)
//-   float textureSparseQueryLod(SamplerSparse s, SparseCoord c)   (fragment stage only)
//-   void textureSparseQueryGrad(out vec2 dfdx, out vec2 dfdy, SamplerSparse s, SparseCoord c)
//-   vec4 textureSparse(SamplerSparse s, SparseCoord c)
//-   void textureSparseOffsets(SamplerSparse s, SparseCoord c, vec2 offsets[N], out vec4 results[N]), N = 1..4

struct SamplerSparse {
  sampler2D tex;
  vec4 size; // width, height, 1 / width, 1 / height
  bool is_set;
  uvec3 lod_mask_select; // shift, mask and forced bits of this texture's loaded levels in the material mask
};

struct SparseCoord {
  vec2 tex_coord;
  vec2 dfdx;
  vec2 dfdy;
  float lod;
  uint material_lod_mask;
};

#ifdef FEATURE_SPARSE_TEXTURE
//: param auto material_lod_check_needed
uniform bool material_lod_check_needed = false;
//: param auto material_lod_mask
uniform usampler2D material_lod_mask;
#endif

//: param auto uvtile_reference_sampler
uniform sampler2D uvtile_reference_sampler;
//: param auto uvtile_size
uniform vec2 uvtile_size;
//: param auto uvtile_inverse_size
uniform vec2 uvtile_inverse_size;
//: param auto uvtile_lod_bias
uniform float uvtile_lod_bias;

uint getMaterialLodMask(vec2 tex_coord)
{
#ifdef FEATURE_SPARSE_TEXTURE
  return material_lod_check_needed ? textureLod(material_lod_mask, tex_coord, 0.0).r : 0u;
#else
  return 0u;
#endif
}

// The loaded levels of one texture, from the mask of the whole material.
uint getTextureLodMask(SamplerSparse s, uint materialMask)
{
  return ((materialMask >> s.lod_mask_select.x) & s.lod_mask_select.y) | s.lod_mask_select.z;
}

// The requested level when both levels around it are loaded, else the finest loaded level.
float getFixedLod(uint lodMask, float lod)
{
  lod = max(lod, 0.0);
  uint below = uint(floor(lod));
  uint above = uint(ceil(lod));
  if (above < 32u && ((lodMask >> below) & 1u) != 0u && ((lodMask >> above) & 1u) != 0u)
    return lod;
  uint lowest = lodMask & (~lodMask + 1u);
  return log2(float(max(lowest, 1u)));
}

#ifdef SHADER_FRAGMENT
float getReferenceLod(vec2 tex_coord)
{
  return max(0.0, textureQueryLod(uvtile_reference_sampler, tex_coord * uvtile_size / 1024.0).y);
}

SparseCoord getSparseCoord(vec2 tex_coord)
{
  SparseCoord coord;
  coord.tex_coord = tex_coord;
  coord.dfdx = dFdx(tex_coord);
  coord.dfdy = dFdy(tex_coord);
  coord.material_lod_mask = getMaterialLodMask(tex_coord);
#ifdef FEATURE_SPARSE_TEXTURE
  coord.lod = getReferenceLod(tex_coord);
#else
  coord.lod = 0.0;
#endif
  return coord;
}

float textureSparseQueryLod(SamplerSparse s, SparseCoord coord)
{
#ifdef FEATURE_SPARSE_TEXTURE
  float lod = coord.lod;
  if (material_lod_check_needed)
    lod = getFixedLod(getTextureLodMask(s, coord.material_lod_mask), lod);
  return lod - uvtile_lod_bias;
#else
  return textureQueryLod(s.tex, coord.tex_coord).y - uvtile_lod_bias;
#endif
}
#endif

SparseCoord getSparseCoordLod0(vec2 tex_coord)
{
  SparseCoord coord;
  coord.tex_coord = tex_coord;
  coord.dfdx = vec2(0.0);
  coord.dfdy = vec2(0.0);
  coord.lod = 0.0;
  coord.material_lod_mask = getMaterialLodMask(tex_coord);
  return coord;
}

void textureSparseQueryGrad(out vec2 dfdx, out vec2 dfdy, SamplerSparse s, SparseCoord coord)
{
#ifdef FEATURE_SPARSE_TEXTURE
  if (material_lod_check_needed) {
    float fixedLod = getFixedLod(getTextureLodMask(s, coord.material_lod_mask), coord.lod);
    if (fixedLod != coord.lod) {
      // Derivatives that select the loaded level; no anisotropy there.
      vec2 d = exp2(fixedLod - uvtile_lod_bias) * uvtile_inverse_size;
      dfdx = vec2(d.x, 0.0);
      dfdy = vec2(0.0, d.y);
      return;
    }
  }
#endif
  dfdx = coord.dfdx;
  dfdy = coord.dfdy;
}

vec4 textureSparse(SamplerSparse s, SparseCoord coord)
{
  vec2 dfdx, dfdy;
  textureSparseQueryGrad(dfdx, dfdy, s, coord);
  return textureGrad(s.tex, coord.tex_coord, dfdx, dfdy);
}

#define QVX_TEXTURE_SPARSE_OFFSETS(N) void textureSparseOffsets(SamplerSparse s, SparseCoord coord, vec2 offsets[N], out vec4 results[N]) { vec2 dfdx, dfdy; textureSparseQueryGrad(dfdx, dfdy, s, coord); for (int i = 0; i < N; ++i) results[i] = textureGrad(s.tex, coord.tex_coord + offsets[i], dfdx, dfdy); }
QVX_TEXTURE_SPARSE_OFFSETS(1)
QVX_TEXTURE_SPARSE_OFFSETS(2)
QVX_TEXTURE_SPARSE_OFFSETS(3)
QVX_TEXTURE_SPARSE_OFFSETS(4)
