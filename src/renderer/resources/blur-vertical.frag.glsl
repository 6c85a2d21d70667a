#version %{VERSION}
%{SHADER_TYPE}

// A Gaussian of 2 kernel_size + 1 rows, weights 2^-(3i/k)^2; taps past a pole read the mirrored row. Source and
// target have the same size, so every tap is a whole texel: it is fetched, and mirrored in integers, rather than
// filtered (on llvmpipe a filtered read costs several fetches and its weights).
uniform sampler2D sat_tex;
uniform int kernel_size;
in vec2 tex_coord;
out vec4 ocolor0;

// GL_MIRRORED_REPEAT of a row index, also for taps more than one height past a pole (the smallest levels).
int mirrored(int row, int height)
{
  int period = 2 * height;
  int m = (row + (kernel_size / height + 1) * period) % period;
  return m < height ? m : period - 1 - m;
}

void main()
{
  ivec2 texel = ivec2(gl_FragCoord.xy);
  int height = textureSize(sat_tex, 0).y;
  float k = float(kernel_size);
  vec4 color = texelFetch(sat_tex, texel, 0);
  // Taps i and -i share their weight.
  if (texel.y >= kernel_size && texel.y + kernel_size < height) {
    for (int i = 1; i <= kernel_size; ++i) {
      float t = 3.0 * float(i) / k;
      color += exp2(-t * t) * (texelFetch(sat_tex, texel + ivec2(0, i), 0) + texelFetch(sat_tex, texel - ivec2(0, i), 0));
    }
  } else {
    for (int i = 1; i <= kernel_size; ++i) {
      float t = 3.0 * float(i) / k;
      color += exp2(-t * t) * (texelFetch(sat_tex, ivec2(texel.x, mirrored(texel.y + i, height)), 0)
                               + texelFetch(sat_tex, ivec2(texel.x, mirrored(texel.y - i, height)), 0));
    }
  }
  // The source's alpha is 1: this divides by the sum of the weights.
  ocolor0 = color / color.a;
}
