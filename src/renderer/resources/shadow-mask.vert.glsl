#version %{VERSION}
%{SHADER_TYPE}

// One triangle over the whole target: texture coordinates (0, 0), (0, 2), (2, 0).
out vec2 vuv0;

void main()
{
  vec2 uv = vec2(gl_VertexID == 2 ? 2.0 : 0.0, gl_VertexID == 1 ? 2.0 : 0.0);
  gl_Position = vec4(2.0 * uv - 1.0, 0.0, 1.0);
  vuv0 = uv;
}
