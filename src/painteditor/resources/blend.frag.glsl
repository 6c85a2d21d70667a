#version %{VERSION}
%{SHADER_TYPE}

// One frame of the temporal accumulation: the frame's colour with the blend weight as alpha, encoded to sRGB for
// an output that stores sRGB values without converting on write.
import lib-utils.glsl

uniform sampler2D sourceTexture;
uniform float alpha;
uniform bool sRGB;

in vec2 uv;
out vec4 ocolor0;

void main()
{
  vec3 color = texture(sourceTexture, uv).rgb;
  ocolor0 = vec4(sRGB ? linear2sRGB(color) : color, alpha);
}
