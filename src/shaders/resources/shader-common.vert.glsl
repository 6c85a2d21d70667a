//- Tavrel Limnex shader library: shader-common.vert.glsl
//- The vertex stage shared by every skeleton. The user's file is spliced in at %{USER_VERT} when it
//- provides its own computeVertexPosition() (it then defines CUSTOM_COMPUTE_VERTEX_POSITION).
//- With VERT_NOCLIPPOS (tessellated programs) the clip position is left to the evaluation stage.

import shader-extensions.glsl

// Every skeleton build gives "VERT_NOCLIPPOS" a value: 1 for programs with tessellation stages, else 0.
#if %{VERT_NOCLIPPOS}
#define VERT_NOCLIPPOS
#endif

in vec4 in_position;
in vec3 in_normal;
in vec3 in_tangent;
in vec3 in_bitangent;
in vec4 in_color0;
in vec2 in_uv0;
in vec2 in_uv1;
in vec2 in_uv2;
in vec2 in_uv3;
in vec2 in_uv4;
in vec2 in_uv5;
in vec2 in_uv6;
in vec2 in_uv7;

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

#ifndef VERT_NOCLIPPOS
//: param auto is_2d_view
uniform bool isTextureView;
//: param auto mvp_matrix
uniform mat4 mvp_matrix;
//: param auto sub_pixel_offset
uniform vec2 pixel_offset;
#endif

#define VERTEX_SHADER
%{USER_VERT}

#if !defined(CUSTOM_COMPUTE_VERTEX_POSITION) && !defined(VERT_NOCLIPPOS)
vec4 computeVertexPosition() { return mvp_matrix * in_position; }
#endif

void main()
{
  var_normal = in_normal;
  var_tangent = in_tangent;
  var_bitangent = in_bitangent;
  var_position = in_position.xyz;
  var_color = in_color0;
  var_tex_coord0 = in_uv0;
  var_tex_coord1 = in_uv1;
  var_tex_coord2 = in_uv2;
  var_tex_coord3 = in_uv3;
  var_tex_coord4 = in_uv4;
  var_tex_coord5 = in_uv5;
  var_tex_coord6 = in_uv6;
  var_tex_coord7 = in_uv7;
#ifndef VERT_NOCLIPPOS
  if (isTextureView) {
    gl_Position = mvp_matrix * vec4(in_uv0, 0.0, 1.0);
  } else {
    gl_Position = computeVertexPosition();
    gl_Position.xy += pixel_offset * gl_Position.w; // sub-pixel jitter
  }
#endif
}
