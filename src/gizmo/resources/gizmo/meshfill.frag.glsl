#version %{VERSION}
%{SHADER_TYPE}

import lib-utils.glsl

// viewz: the camera's z axis in the mesh's own frame. Half an axis length behind the origin the colour is
// fully grey, so the far side of a gizmo reads as farther away.
uniform vec4 color;
uniform vec3 viewz;
in vec3 position;
out vec4 ocolor0;

void main()
{
  float grey = (color.r + color.g + color.b) / 3.0;
  vec3 rgb = mix(color.rgb, vec3(grey), clamp(-2.0 * dot(viewz, position), 0.0, 1.0));
  ocolor0 = linear2sRGBOpt(vec4(rgb * color.a, color.a));
}
