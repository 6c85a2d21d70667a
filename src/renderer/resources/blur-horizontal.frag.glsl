#version %{VERSION}
%{SHADER_TYPE}

// Gaussian-weighted boxes over per-row prefix sums, each box as wide as one texel of the target level and
// stretched towards the poles, where a texel of the panorama covers less of the sphere.
uniform sampler2D sat_tex;
uniform float texel_offset;
uniform int kernel_size;
in vec2 tex_coord;
out vec4 ocolor0;

vec4 prefix(float x)
{
  return textureLod(sat_tex, vec2(x, tex_coord.y), 0.0);
}

void main()
{
  float offset = texel_offset / sin(3.1415927 * tex_coord.y);
  float k = float(kernel_size);
  vec4 turn = prefix(1.0) - prefix(0.0);
  vec4 color = vec4(0.0);
  // Each box begins where the previous one ends: one read per edge.
  float begin = tex_coord.x + (-k - 0.5) * offset;
  vec4 atBegin = prefix(fract(begin));
  for (int i = -kernel_size; i <= kernel_size; ++i) {
    float t = 3.0 * float(i) / k;
    float w = exp2(-t * t);
    float end = tex_coord.x + (float(i) + 0.5) * offset;
    vec4 atEnd = prefix(fract(end));
    color += w * (floor(end) - floor(begin)) * turn;
    color += w * (atEnd - atBegin);
    begin = end;
    atBegin = atEnd;
  }
  // The prefix sums' alpha counts texels: this divides by the weighted box widths.
  ocolor0 = color / color.a;
}
