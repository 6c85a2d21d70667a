#version %{VERSION}
%{SHADER_TYPE}

// The full-screen quad; each corner carries its point on the near plane in world space, so that the fragments
// receive the point under their pixel.
uniform mat4 inverseProjectionView;

in vec4 in_position;
out vec3 worldLookAt;

void main()
{
  vec4 p = inverseProjectionView * vec4(in_position.xy, -1.0, 1.0);
  worldLookAt = p.xyz / p.w;
  gl_Position = in_position;
}
