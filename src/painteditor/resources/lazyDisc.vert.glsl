#version %{VERSION}
%{SHADER_TYPE}

// The lazy-mouse disc: a unit disc placed at the cursor, its radius the lazy distance.
in vec4 in_position;
uniform mat4 mvp_transform;

void main()
{
  gl_Position = mvp_transform * in_position;
}
