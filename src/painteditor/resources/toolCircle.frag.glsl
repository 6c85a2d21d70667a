#version %{VERSION}
%{SHADER_TYPE}

uniform sampler2D dotsTexture;

in float angle;
out vec4 ocolor0;

void main()
{
  float d = texture(dotsTexture, vec2(angle, 0.5)).r;
  ocolor0 = vec4(d, d, d, 0.8);
}
