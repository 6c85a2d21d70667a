#version %{VERSION}
%{SHADER_TYPE}

// The meshes in the tile visibility pass: where each fragment's UV falls.
in vec4 in_position;
in vec2 in_uv0;

uniform mat4 mvp_matrix;
uniform bool isTextureView;

out vec2 var_tex_coord0;

void main()
{
  var_tex_coord0 = in_uv0;
  gl_Position = mvp_matrix * (isTextureView ? vec4(in_uv0, 0.0, 1.0) : in_position);
}
