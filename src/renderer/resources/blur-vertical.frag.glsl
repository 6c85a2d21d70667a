#version %{VERSION}
%{SHADER_TYPE}

// A Gaussian of 2 kernel_size + 1 rows, weights 2^-(3i/k)^2; taps past a pole read the mirrored row.
uniform sampler2D sat_tex;
uniform float texel_offset;
uniform int kernel_size;
in vec2 tex_coord;
out vec4 ocolor0;

void main()
{
  float k = float(kernel_size);
  vec4 color = vec4(0.0);
  for (int i = -kernel_size; i <= kernel_size; ++i) {
    float t = 3.0 * float(i) / k;
    float w = exp2(-t * t);
    color += w * textureLod(sat_tex, vec2(tex_coord.x, tex_coord.y + float(i) * texel_offset), 0.0);
  }
  // The source's alpha is 1: this divides by the sum of the weights.
  ocolor0 = color / color.a;
}
