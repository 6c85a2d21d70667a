#version %{VERSION}
%{SHADER_TYPE}

// A square outline of the 2D gizmos: xyz the position in the entity's frame, w the coordinate along the line
// that indexes the dash texture.
in vec4 in_position;
uniform mat4 transform;
out float pos;

void main()
{
  pos = in_position.w;
  gl_Position = transform * vec4(in_position.xyz, 1.0);
}
