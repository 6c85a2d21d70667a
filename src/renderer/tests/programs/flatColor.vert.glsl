#version %{VERSION}
%{SHADER_TYPE}

in vec3 in_position;

void main()
{
  gl_Position = vec4(in_position, 1.0);
}
