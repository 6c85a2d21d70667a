#version %{VERSION}
%{SHADER_TYPE}

import viewporteditors/lib-surface-intersection.glsl

uniform vec4 planeEquation;
in vec3 worldPosition;
in vec4 clipPosition;
out vec4 ocolor0;

void main()
{
  float distance = abs(dot(worldPosition, planeEquation.xyz) + planeEquation.w);
  ocolor0 = surfaceIntersectionColor(distance, worldPosition, clipPosition);
}
