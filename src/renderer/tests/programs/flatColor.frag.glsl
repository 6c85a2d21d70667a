#version %{VERSION}
%{SHADER_TYPE}

#ifdef SHADER_FRAGMENT
out vec4 fragColor;
#endif

void main()
{
  fragColor = vec4(0.0, 1.0, 0.0, 1.0);
}
