#version %{VERSION}
%{FEATURES}
%{SHADER_TYPE}
import shader-extensions.glsl

//- Subsurface scattering, composite: the albedo times the diffuse lighting of the first pass convolved
//- with the scattering profile of the user's coefficients, sampled in screen space.

#define OPTIMIZE_DIFFUSE_SHADING_OUT
#define OPTIMIZE_SPECULAR_SHADING_OUT
#define OPTIMIZE_EMISSIVE_OUT
import shader-common.frag.glsl
import lib-random.glsl
import lib-sss.glsl
import lib-utils.glsl
import lib-vectors.glsl
import %{USER_FRAG}
import shader-alpha-test.glsl
import shader-final-color.glsl

//: param auto camera_proj_matrix
uniform mat4 qvx_sss_proj;
//: param auto camera_proj_matrix_inverse
uniform mat4 qvx_sss_proj_inverse;
//: param auto fovy
uniform float qvx_sss_fovy;
//: param auto sss_diffuse
uniform sampler2D qvx_sss_diffuse;
//: param auto sss_depth
uniform sampler2D qvx_sss_depth;
//: param auto sss_nb_samples
uniform int qvx_sss_nb_samples = 16;

layout(location = 0) out vec4 ocolor0;

vec3 qvx_sssPosition(vec2 coord)
{
  vec3 ndc = vec3(coord, texture(qvx_sss_depth, coord).r) * 2.0 - 1.0;
  vec4 p = qvx_sss_proj_inverse * vec4(ndc, 1.0);
  return p.xyz / p.w;
}

float qvx_sssFilterScale(float z) { return 1.0 / (qvx_sss_proj[2].w * z + qvx_sss_proj[3].w); }

float qvx_sssProfile(float r, float d)
{
  d = max(d, 1e-4);
  return (exp(-r / d) + exp(-r / (3.0 * d))) / max(1e-5, 8.0 * M_PI * d * r);
}

float qvx_sssDensity(float r, float d) { return exp(-r / (3.0 * d)) / (6.0 * M_PI * d * r); }

float qvx_sssRadius(float x, float d) { return -3.0 * d * log(x); }

// d: per-channel scattering distance in rgb, scattering mask in alpha.
vec3 qvx_sssConvolution(vec4 d)
{
  vec2 t = gl_FragCoord.xy / vec2(textureSize(qvx_sss_diffuse, 0));
  vec4 P = texture(qvx_sss_diffuse, t);
  if (is2DView || d.a <= 0.0)
    return P.rgb;

  vec3 position = qvx_sssPosition(t);
  float scale = qvx_sssFilterScale(position.z);
  float dmax = max(max(d.r, d.g), d.b);
  float dmin = min(min(d.r, d.g), d.b);
  float dz = dmax * scale;
  mat2 M = mat2(qvx_sss_proj);
  if (determinant(M) * dz < 1e-4)
    return P.rgb;

  int N = qvx_sss_nb_samples;
  float noise = getBlueNoiseThresholdTemporal();
  vec3 X = vec3(0.0);
  vec3 W = vec3(0.0);
  if (2.0 * dmin * float(N) >= dmax) {
    // One radius serves all channels.
    for (int i = 0; i < N; ++i) {
      float x = (float(i) + 0.5) / float(N);
      float theta = M_2PI * (M_GOLDEN_RATIO * float(i) + noise);
      float rho = qvx_sssRadius(x, dz);
      vec2 c = t + rho * (M * vec2(cos(theta), sin(theta)));
      vec4 D = texture(qvx_sss_diffuse, c);
      float delta = distance(position, qvx_sssPosition(c));
      if (delta > 0.0) {
        vec3 w = D.a / qvx_sssDensity(rho, dz) * vec3(qvx_sssProfile(delta, d.r), qvx_sssProfile(delta, d.g),
                                                       qvx_sssProfile(delta, d.b));
        X += w * D.rgb;
        W += w;
      }
    }
  } else {
    // A saturated colour: each channel samples at its own radius.
    vec3 dzc = d.rgb * scale;
    for (int i = 0; i < N; ++i) {
      float x = (float(i) + 0.5) / float(N);
      float theta = M_2PI * (M_GOLDEN_RATIO * float(i) + noise);
      vec2 direction = M * vec2(cos(theta), sin(theta));
      for (int k = 0; k < 3; ++k) {
        float rho = qvx_sssRadius(x, dzc[k]);
        vec2 c = t + rho * direction;
        vec4 D = texture(qvx_sss_diffuse, c);
        float delta = distance(position, qvx_sssPosition(c));
        float w = D.a * qvx_sssProfile(delta, d[k]) / qvx_sssDensity(rho, dzc[k]);
        X[k] += w * D[k];
        W[k] += w;
      }
    }
  }
  return mix(X / max(W, vec3(1e-30)), P.rgb, vec3(lessThan(W, vec3(1e-5))));
}

void main()
{
  V2F inputs;
  fillV2F(inputs);
  fillDefaultOutputs();
  shade(inputs);
  qvx_alphaTest(outputs_.alpha);
  vec3 albedo = qvx_applyQuickMask(outputs_.albedo, inputs.tex_coord);
  vec4 coefficients = qvx_convertSSSCoefficients(outputs_.albedo, outputs_.sssCoefficients);
  vec3 color = albedo * qvx_sssConvolution(coefficients);
  ocolor0 = qvx_finishColor(vec4(color, outputs_.alpha));
}
