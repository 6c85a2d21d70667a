#version %{VERSION}
%{SHADER_TYPE}

// One texture alone on the meshes: in the 3D view moved by the frame's sub-pixel offset, in the 2D view laid out
// by the first UV set.
in vec4 in_position;
in vec3 in_normal;
in vec2 in_uv0;

uniform mat4 mvp_matrix;
uniform vec2 pixel_offset;
uniform bool isTextureView;

out vec3 var_normal;
out vec3 var_position;
out vec2 var_tex_coord0;

void main()
{
  var_normal = in_normal;
  var_position = in_position.xyz;
  var_tex_coord0 = in_uv0;
  if (isTextureView) {
    gl_Position = mvp_matrix * vec4(in_uv0, 0.0, 1.0);
  } else {
    vec4 p = mvp_matrix * in_position;
    p.xy += p.w * pixel_offset;
    gl_Position = p;
  }
}
