//- Tavrel Limnex shader library: lib-pbr-aniso.glsl
//- Anisotropic GGX: vectors in the local frame (tangent, bitangent, normal), alpha = roughness^2 per axis.
//-   float normal_distrib(vec3 localH, vec2 alpha)
//-   float G1(vec3 localW, vec2 alpha)
//-   float visibility(vec3 localL, vec3 localV, vec2 alpha)
//-   vec3 cook_torrance_contrib(vec3 localH, vec3 localL, vec3 localV, vec3 Ks, vec2 alpha)
//-   vec3 importanceSampleGGX(vec2 Xi, vec2 alpha)
//-   float probabilityGGX(vec3 localH, vec3 localV, vec2 alpha)
//-   vec3 pbrComputeSpecularAnisotropic(LocalVectors vectors, vec3 specColor, vec2 roughness)

import lib-pbr.glsl

float normal_distrib(vec3 localH, vec2 alpha)
{
  vec3 scaled = vec3(localH.xy / alpha, localH.z);
  float t = dot(scaled, scaled);
  return 1.0 / (M_PI * alpha.x * alpha.y * t * t);
}

float G1(vec3 localW, vec2 alpha) { return 2.0 / (localW.z + length(vec3(localW.xy * alpha, localW.z))); }

float visibility(vec3 localL, vec3 localV, vec2 alpha) { return G1(localL, alpha) * G1(localV, alpha); }

vec3 cook_torrance_contrib(vec3 localH, vec3 localL, vec3 localV, vec3 Ks, vec2 alpha)
{
  float vdh = max(1e-8, dot(localV, localH));
  float ndh = max(1e-8, localH.z);
  float ndl = max(1e-8, localL.z);
  return fresnel(vdh, Ks) * (visibility(localL, localV, alpha) * vdh * ndl / ndh);
}

vec3 importanceSampleGGX(vec2 Xi, vec2 alpha)
{
  float phi = 2.0 * M_PI * Xi.x;
  float y = min(Xi.y, 0.99999);
  vec2 slope = sqrt(y / (1.0 - y)) * alpha * vec2(cos(phi), sin(phi));
  return normalize(vec3(slope, 1.0));
}

float probabilityGGX(vec3 localH, vec3 localV, vec2 alpha)
{
  return normal_distrib(localH, alpha) * localH.z / (4.0 * max(1e-8, dot(localV, localH)));
}

#ifdef SHADER_FRAGMENT
vec3 pbrComputeSpecularAnisotropic(LocalVectors vectors, vec3 specColor, vec2 roughness)
{
  vec2 alpha = roughness * roughness;
  mat3 TBN = mat3(vectors.tangent, vectors.bitangent, vectors.normal);
  vec3 localV = transpose(TBN) * vectors.eye;
  vec3 radiance = vec3(0.0);
  for (int i = 0; i < nbSamples; ++i) {
    vec2 Xi = fibonacci2DDitheredTemporal(i, nbSamples);
    vec3 localH = importanceSampleGGX(Xi, alpha);
    vec3 localL = reflect(-localV, localH);
    if (localL.z > 0.0) {
      vec3 Ln = TBN * localL;
      float fade = horizonFading(dot(vectors.vertexNormal, Ln), horizonFade);
      // One level finer than the isotropic estimate: more noise, less bias.
      float lodS = max(0.0, computeLOD(Ln, probabilityGGX(localH, localV, alpha)) - 1.0);
      radiance += fade * envSampleLOD(Ln, lodS) * cook_torrance_contrib(localH, localL, localV, specColor, alpha);
    }
  }
  return nbSamples > 0 ? radiance / float(nbSamples) : vec3(0.0);
}
#endif
