#version %{VERSION}
%{SHADER_TYPE}

// The painted meshes drawn again, in the frame the intersection entity places them in.
in vec3 in_position;
uniform mat4 mvp;
out vec3 worldPosition;
out vec4 clipPosition;

void main()
{
  worldPosition = in_position;
  clipPosition = mvp * vec4(in_position, 1.0);
  gl_Position = clipPosition;
}
