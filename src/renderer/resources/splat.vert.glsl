#version %{VERSION}
%{SHADER_TYPE}

// Flat overlay geometry, laid out on its UVs in the texture view.
in vec4 in_position;
in vec2 in_uv0;

uniform mat4 transform;
uniform bool isTextureView;

out vec2 uv;

void main()
{
  uv = in_uv0;
  gl_Position = transform * (isTextureView ? vec4(in_uv0, 0.0, 1.0) : in_position);
}
