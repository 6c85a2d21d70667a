#version %{VERSION}
%{SHADER_TYPE}

// The UV tile labels: positions in UV units; in_uv1 carries (active, background, distance to the cursor).
in vec2 in_position;
in vec2 in_uv0;
in vec3 in_uv1;
uniform mat4 transform;
out vec2 atlasCoord;
out float isActive;
out float isBackground;
out float cursorDistance;

void main()
{
  gl_Position = transform * vec4(in_position, 0.0, 1.0);
  atlasCoord = in_uv0;
  isActive = in_uv1.x;
  isBackground = in_uv1.y;
  cursorDistance = in_uv1.z;
}
