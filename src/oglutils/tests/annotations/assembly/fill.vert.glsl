#version %{VERSION}
%{SHADER_TYPE}
in vec4 in_position;
out vec2 var_uv;
void main()
{
  var_uv = in_position.xy * 0.5 + 0.5;
  gl_Position = in_position;
}
