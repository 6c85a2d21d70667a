#version %{VERSION}
%{SHADER_TYPE}

// A screen-aligned quad of constant pixel size centred where the entity's origin projects.
in vec2 in_position;
uniform mat4 transform;
uniform vec2 sizeInProjectionSpace;
out vec2 corner;

void main()
{
  vec4 centre = transform * vec4(0.0, 0.0, 0.0, 1.0);
  centre /= centre.w;
  corner = in_position;
  gl_Position = vec4(centre.xy + in_position * sizeInProjectionSpace, centre.z, centre.w);
}
