#version %{VERSION}
%{SHADER_TYPE}

// The full-screen quad behind everything: each pixel receives the plane (UV) coordinates under it and the height
// of the gradient, 0 at the bottom and 1 at the top.
in vec4 in_position;
in vec2 in_uv0;

uniform mat4 transform;

out vec3 uv;

void main()
{
  vec4 p = vec4(in_position.xy, -1.0, 1.0);
  uv = vec3((transform * p).xy, in_uv0.y);
  gl_Position = p;
}
