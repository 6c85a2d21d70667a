#version %{VERSION}
%{SHADER_TYPE}

// The shared full-screen quad, its first texture coordinate passed on.
in vec4 in_position;
in vec2 in_uv0;
out vec2 uv;

void main()
{
  uv = in_uv0;
  gl_Position = in_position;
}
