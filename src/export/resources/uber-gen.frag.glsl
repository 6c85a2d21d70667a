#version %{VERSION}
%{SHADER_TYPE}

// The legacy shading maps derived from the metal/roughness channels, one per mode.
import lib-sampler.glsl
import lib-utils.glsl

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform int mode;

in vec2 vpos;
out vec4 ocolor0;

// Channel texels hold premultiplied values with their coverage: uncovered texels read as the channel defaults.
float readMetallic(vec4 v) { return v.r; }
float readRoughness(vec4 v) { return v.r + 0.3 * (1.0 - v.g); }
vec3 readBaseColor(vec4 v) { return v.rgb + vec3(0.5 * (1.0 - v.a)); }
float coverage(float p, float q) { return p + q * (1.0 - p); }

void main()
{
  vec4 t0 = texture(tex0, vpos);
  vec4 t1 = texture(tex1, vpos);
  vec3 rgb = vec3(1.0, 0.0, 0.0);
  float a = 1.0;
  if (mode == 0) { // specular
    rgb = linear2sRGB(mix(vec3(0.04), readBaseColor(t1), readMetallic(t0)));
    a = coverage(t0.g, t1.a);
  } else if (mode == 1) { // diffuse
    rgb = linear2sRGB(readBaseColor(t1) * (1.0 - readMetallic(t0)));
    a = coverage(t0.g, t1.a);
  } else if (mode == 2) { // glossiness
    rgb = vec3(1.0 - readRoughness(t0));
    a = t0.g;
  } else if (mode == 3) { // Unity 4 diffuse
    rgb = linear2sRGB(readBaseColor(t0));
    a = t0.a;
  } else if (mode == 4) { // Unity 4 gloss
    rgb = vec3(0.5 * (readMetallic(t0) + 1.0 - readRoughness(t1)));
    a = coverage(t0.g, t1.g);
  } else if (mode == 5) { // reflection
    rgb = mix(vec3(1.0), linear2sRGB(readBaseColor(t0)), linear2sRGB(readMetallic(t1)));
    a = coverage(t1.g, t0.a);
  } else if (mode == 6) { // 1/ior: a dielectric of f0 0.04 down to a metal
    rgb = vec3(mix(2.0 / (sqrt(0.04) + 1.0) - 1.0, 0.0, readMetallic(t0)));
    a = t0.a;
  } else if (mode == 7) { // squared glossiness
    float gloss = 1.0 - readRoughness(t0);
    rgb = vec3(gloss * gloss);
    a = t0.g;
  } else if (mode == 8) { // f0
    rgb = vec3(mix(0.04, 1.0, readMetallic(t0)));
    a = t0.g;
  }
  ocolor0 = vec4(rgb, a);
}
