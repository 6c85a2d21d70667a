#version %{VERSION}
%{SHADER_TYPE}

uniform sampler2D dotsTexture;
uniform vec3 dots_color;

in float lineparam;
out vec4 ocolor0;

void main()
{
  float d = texture(dotsTexture, vec2(lineparam, 0.5)).r;
  ocolor0 = vec4(dots_color * d, 0.9);
}
