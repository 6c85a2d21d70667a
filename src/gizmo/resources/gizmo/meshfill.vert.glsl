#version %{VERSION}
%{SHADER_TYPE}

// A gizmo mesh in a flat colour: the untransformed position goes to the fragment stage, which desaturates the
// part lying behind the gizmo origin.
in vec4 in_position;
uniform mat4 transform;
out vec3 position;

void main()
{
  position = in_position.xyz;
  gl_Position = transform * in_position;
}
