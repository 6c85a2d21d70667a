#version %{VERSION}
%{SHADER_TYPE}

out vec4 ocolor0;

void main()
{
  ocolor0 = vec4(0.0, 0.0, 0.0, 0.15);
}
