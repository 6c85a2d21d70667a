//- Tavrel Limnex shader library: lib-visibility.glsl
//- Encoding of the texture tiles a fragment needs, for the tile visibility pass.
//-   uvec4 visibilityUVOfFragment(vec2 tex_coord)   (fragment stage only)
//- x, y: the tile cell (bit 0x80 set on a cell border); z: low tile-index nibble << 4, 0x08 for a
//- fractional level, and the level; w: the tile index >> 4.

import lib-sparse.glsl

//: param auto visibility_uvtile_index
uniform uint qvx_uvtile_index;
//: param auto visibility_size_log2
uniform uvec2 qvx_visibility_size_log2;
//: param auto uvtile_indices
uniform ivec2 qvx_uvtile_indices;

#ifdef SHADER_FRAGMENT
uvec4 visibilityUVOfFragment(vec2 tex_coord)
{
  if (qvx_uvtile_index == 0u)
    return uvec4(0u);
  float lod = min(getReferenceLod(tex_coord), 7.5);
  uint level = uint(floor(lod));
  uvec2 gridLog2 = qvx_visibility_size_log2 - min(uvec2(level), qvx_visibility_size_log2);
  vec2 cells = exp2(vec2(gridLog2));
  vec2 texel = uvtile_inverse_size * exp2(float(level));
  vec2 coord = tex_coord - texel / 2.0;
  if (qvx_uvtile_indices.x == 2147483647)
    coord = fract(coord); // repeat addressing
  else
    coord = clamp(coord - vec2(qvx_uvtile_indices), 0.0, 1.0);
  bvec2 border = lessThan(fract(coord * cells) / cells, texel);
  uvec2 cell = min(uvec2(floor(coord * cells)), uvec2(cells) - 1u);
  uint x = (border.x ? 0x80u : 0u) | cell.x;
  uint y = (border.y ? 0x80u : 0u) | cell.y;
  uint z = ((qvx_uvtile_index << 4) & 0xF0u) | (fract(lod) > 0.0 ? 0x08u : 0u) | level;
  uint w = (qvx_uvtile_index >> 4) & 0xFFu;
  return uvec4(x, y, z, w);
}
#endif
