#version %{VERSION}
%{SHADER_TYPE}

// A flat guide (the symmetry plane's fill and outline, the radial axis) in its entity's frame.
in vec3 in_position;
uniform mat4 transform;

void main()
{
  gl_Position = transform * vec4(in_position, 1.0);
}
