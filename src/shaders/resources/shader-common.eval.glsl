//- Tavrel Limnex shader library: shader-common.eval.glsl
//- The tessellation evaluation stage shared by every skeleton: interpolates the patch, moves the
//- position along the normal by the height (or displacement) channel, writes the clip position.

import shader-extensions.glsl
import lib-sparse.glsl

layout(triangles, equal_spacing, ccw) in;

in vec3 tes_normal[];
in vec3 tes_tangent[];
in vec3 tes_bitangent[];
in vec3 tes_position[];
in vec4 tes_color[];
in vec2 tes_tex_coord0[];
in vec2 tes_tex_coord1[];
in vec2 tes_tex_coord2[];
in vec2 tes_tex_coord3[];
in vec2 tes_tex_coord4[];
in vec2 tes_tex_coord5[];
in vec2 tes_tex_coord6[];
in vec2 tes_tex_coord7[];

out vec3 var_normal;
out vec3 var_tangent;
out vec3 var_bitangent;
out vec3 var_position;
out vec4 var_color;
out vec2 var_tex_coord0;
out vec2 var_tex_coord1;
out vec2 var_tex_coord2;
out vec2 var_tex_coord3;
out vec2 var_tex_coord4;
out vec2 var_tex_coord5;
out vec2 var_tex_coord6;
out vec2 var_tex_coord7;

//: param auto displacement_select
uniform int displacement_select;
//: param auto tess_displacement_amount
uniform float tess_displacement_amount;
//: param auto channel_height
uniform SamplerSparse qvx_tess_height_tex;
//: param auto channel_displacement
uniform SamplerSparse qvx_tess_displacement_tex;
//: param auto is_2d_view
uniform bool isTextureView;
//: param auto mvp_matrix
uniform mat4 mvp_matrix;
//: param auto sub_pixel_offset
uniform vec2 pixel_offset;

#define QVX_INTERPOLATE(v) (gl_TessCoord.x * v[0] + gl_TessCoord.y * v[1] + gl_TessCoord.z * v[2])

void main()
{
  var_normal = QVX_INTERPOLATE(tes_normal);
  var_tangent = QVX_INTERPOLATE(tes_tangent);
  var_bitangent = QVX_INTERPOLATE(tes_bitangent);
  var_color = QVX_INTERPOLATE(tes_color);
  var_tex_coord0 = QVX_INTERPOLATE(tes_tex_coord0);
  var_tex_coord1 = QVX_INTERPOLATE(tes_tex_coord1);
  var_tex_coord2 = QVX_INTERPOLATE(tes_tex_coord2);
  var_tex_coord3 = QVX_INTERPOLATE(tes_tex_coord3);
  var_tex_coord4 = QVX_INTERPOLATE(tes_tex_coord4);
  var_tex_coord5 = QVX_INTERPOLATE(tes_tex_coord5);
  var_tex_coord6 = QVX_INTERPOLATE(tes_tex_coord6);
  var_tex_coord7 = QVX_INTERPOLATE(tes_tex_coord7);
  vec3 position = QVX_INTERPOLATE(tes_position);

  if (isTextureView) {
    var_position = position;
    gl_Position = mvp_matrix * vec4(var_tex_coord0, 0.0, 1.0);
    return;
  }
  if (tess_displacement_amount != 0.0) {
    SparseCoord coord = getSparseCoordLod0(var_tex_coord0);
    float height = displacement_select == 1 ? textureSparse(qvx_tess_displacement_tex, coord).r
                                            : textureSparse(qvx_tess_height_tex, coord).r;
    position += normalize(var_normal) * height * tess_displacement_amount;
  }
  var_position = position;
  gl_Position = mvp_matrix * vec4(position, 1.0);
  gl_Position.xy += pixel_offset * gl_Position.w; // sub-pixel jitter
}
