#version %{VERSION}
%{SHADER_TYPE}

// The visibility of each viewed pixel from one light ray: the pixel's world point is rebuilt from the viewing
// camera's depth and clip w, projected into the ray's shadow map and compared at four jittered samples. Red
// receives visibility x intensity and green the intensity, both added to what earlier rays left.
uniform mat4 invMVP;
uniform mat4 light_matrix;
uniform float light_intensity;
uniform sampler2D smSampler;
uniform sampler2D sceneZSampler;
uniform sampler2D sceneNormalWSampler;
uniform vec2 jitterSize;
uniform float bias;
uniform float slope_bias;
uniform float normal_shadowed;
uniform float normal_lit;

in vec2 vuv0;
out vec4 ocolor0;

const vec2 poisson[16] = vec2[](vec2(-0.4533189, -0.6294175), vec2(-0.1542026, -0.2241766),
  vec2(0.1718622, -0.9659227), vec2(0.2211729, -0.4974285), vec2(-0.837589, -0.2789881),
  vec2(-0.4797264, 0.4121977), vec2(-0.820191, 0.130482), vec2(-0.05631956, 0.4875678),
  vec2(0.3594621, 0.3728169), vec2(0.5391185, -0.1119782), vec2(0.8762278, 0.1376082),
  vec2(0.794242, -0.5636698), vec2(-0.01129069, 0.9173142), vec2(0.7298388, 0.5407377),
  vec2(0.4340942, 0.8104209), vec2(-0.4268003, 0.8426173));

void main()
{
  float z = texture(sceneZSampler, vuv0).r;
  vec3 ndc = 2.0 * vec3(vuv0, z) - 1.0;
  vec4 normalW = texture(sceneNormalWSampler, vuv0);
  vec3 n = normalW.rgb;
  float w = normalW.a;
  // The perspective divide undone: clip = (ndc * w, w).
  vec4 world = invMVP * vec4(ndc * w, w);
  float slope = -(mat3(light_matrix) * n).z;
  // Light texture space; the light's projection is orthographic, so w is 1.
  vec3 p = 0.5 * (light_matrix * world).xyz + 0.5;
  float sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    // min: rounding may let mod reach 16.0.
    int k = min(int(mod(43758.5453123 * sin(dot(vec4(p, float(i)), vec4(113.0, 157.0, 270.0, 1.0))), 16.0)), 15);
    vec2 offset = jitterSize * poisson[k] * abs(slope);
    float b = bias + slope_bias / (0.1 + abs(slope));
    sum += smoothstep(p.z - 2.0 * b, p.z - b, texture(smSampler, p.xy + offset).r);
  }
  float fading = smoothstep(normal_shadowed, normal_lit, slope);
  float visibility = fading * sum * 0.25;
  ocolor0 = vec4(visibility * light_intensity, light_intensity, 0.0, 0.0);
}
