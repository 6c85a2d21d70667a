#version %{VERSION}
%{SHADER_TYPE}

import lib-utils.glsl

uniform sampler2D dotsTexture;
uniform vec4 color;
uniform bool dashedline;
in float pos;
out vec4 ocolor0;

void main()
{
  float pattern = mix(1.0, texture(dotsTexture, vec2(pos, 0.5)).r, float(dashedline));
  ocolor0 = linear2sRGBOpt(pattern * color);
}
