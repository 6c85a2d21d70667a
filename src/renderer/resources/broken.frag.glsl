#version %{VERSION}
%{SHADER_TYPE}

// Opaque magenta: the shader of this mesh cannot be used.
out vec4 ocolor0;

void main()
{
  ocolor0 = vec4(1.0, 0.0, 1.0, 1.0);
}
