#version %{VERSION}
%{SHADER_TYPE}

// The full-screen quad; texture coordinates from its clip-space corners.
in vec4 in_position;
in vec2 in_uv0;
out vec2 tex_coord;

void main()
{
  tex_coord = 0.5 * in_position.xy + 0.5;
  gl_Position = in_position;
}
