#version %{VERSION}
%{SHADER_TYPE}

import viewporteditors/lib-surface-intersection.glsl

uniform vec3 linePosition;
uniform vec3 lineDirection;
in vec3 worldPosition;
in vec4 clipPosition;
out vec4 ocolor0;

void main()
{
  float distance = length(cross(worldPosition - linePosition, lineDirection)) / length(lineDirection);
  ocolor0 = surfaceIntersectionColor(distance, worldPosition, clipPosition);
}
