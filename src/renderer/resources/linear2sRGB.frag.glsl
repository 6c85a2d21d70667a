#version %{VERSION}
%{SHADER_TYPE}

// A linear image copied into a target that stores sRGB values without converting on write: dithered before the
// encoding so that smooth gradients do not band.
import lib-utils.glsl

uniform sampler2D tex_src;
// The other way: an sRGB-valued image into a target that stores linear colour is decoded, not dithered.
uniform bool decode_srgb;

in vec2 uv;
out vec4 ocolor0;

void main()
{
  vec4 color = texture(tex_src, uv);
  ocolor0 = decode_srgb ? sRGB2linear(color) : linear2sRGB(ditherPreSRGB(color));
}
