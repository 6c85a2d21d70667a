#version %{VERSION}
%{SHADER_TYPE}

// A uniform colour (mode 0), a texture times the colour (1) or a vertical gradient (2), in linear colour;
// transparent black for any other mode.
import lib-utils.glsl

uniform int combineMode;
uniform vec4 color;
uniform vec4 alt_color;
uniform bool dither;
uniform sampler2D tex;

in vec2 uv;
out vec4 ocolor0;

void main()
{
  vec4 result = vec4(0.0);
  if (combineMode == 0)
    result = color;
  else if (combineMode == 1)
    result = texture(tex, uv) * color;
  else if (combineMode == 2)
    result = mix(color, alt_color, uv.y);
  if (dither)
    result = ditherPreSRGB(result);
  ocolor0 = linear2sRGBOpt(result);
}
