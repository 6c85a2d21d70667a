//- Tavrel Limnex shader library: lib-env.glsl
//- Environment lighting from the panorama and its spherical-harmonics irradiance.
//-   vec3 envSampleLOD(vec3 dir, float lod)
//-   vec3 envIrradiance(vec3 dir)

import lib-defines.glsl

//: param auto texture_environment
uniform sampler2D environment_texture;
//: param auto environment_rotation
uniform float environment_rotation;
//: param auto environment_exposure
uniform float environment_exposure;
//: param auto environment_irrad_mat_red
uniform mat4 irrad_mat_red;
//: param auto environment_irrad_mat_green
uniform mat4 irrad_mat_green;
//: param auto environment_irrad_mat_blue
uniform mat4 irrad_mat_blue;

vec3 envSampleLOD(vec3 dir, float lod)
{
  vec2 pos = M_INV_PI * vec2(atan(-dir.z, -dir.x), 2.0 * asin(clamp(dir.y, -1.0, 1.0)));
  pos = 0.5 * pos + vec2(0.5);
  pos.x += environment_rotation;
  return textureLod(environment_texture, pos, lod).rgb * environment_exposure;
}

vec3 envIrradiance(vec3 dir)
{
  float rot = environment_rotation * M_2PI;
  float crot = cos(rot);
  float srot = sin(rot);
  vec4 shDir = vec4(dir.xzy, 1.0);
  shDir.xy = vec2(shDir.x * crot - shDir.y * srot, shDir.x * srot + shDir.y * crot);
  vec3 irradiance = vec3(dot(shDir, irrad_mat_red * shDir), dot(shDir, irrad_mat_green * shDir),
      dot(shDir, irrad_mat_blue * shDir));
  return max(vec3(0.0), irradiance) * environment_exposure;
}
