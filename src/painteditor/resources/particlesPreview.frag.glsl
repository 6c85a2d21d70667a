#version %{VERSION}
%{SHADER_TYPE}

// A soft white dot: the sprite's red channel is the coverage.
import lib-utils.glsl

uniform sampler2D particle_texture;
uniform float opacity;
out vec4 ocolor0;

void main()
{
  float alpha = texture(particle_texture, gl_PointCoord).r * opacity;
  ocolor0 = vec4(linear2sRGBOpt(vec3(1.0)), alpha);
}
