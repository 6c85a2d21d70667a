#version %{VERSION}
%{SHADER_TYPE}

uniform vec4 color;
out vec4 ocolor0;

void main()
{
  ocolor0 = color;
}
