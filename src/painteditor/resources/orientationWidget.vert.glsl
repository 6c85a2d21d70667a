#version %{VERSION}
%{SHADER_TYPE}

// One part of the orientation axes: a shaft or a letter, already placed by "transform".
in vec4 in_position;
uniform mat4 transform;

void main()
{
  gl_Position = transform * in_position;
}
