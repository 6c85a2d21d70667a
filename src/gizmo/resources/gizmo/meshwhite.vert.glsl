#version %{VERSION}
%{SHADER_TYPE}

// The exact silhouette, written into the destination alpha only.
in vec4 in_position;
uniform mat4 transform;

void main()
{
  gl_Position = transform * in_position;
}
