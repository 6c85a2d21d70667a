#version %{VERSION}
%{SHADER_TYPE}

// The panorama behind the scene: each pixel's view direction looked up in latitude-longitude (row 0 of the image
// on the +Y pole), turned by the rotation, faded towards the blurred panorama and scaled by the exposure.
import lib-defines.glsl
import lib-utils.glsl

uniform vec4 worldPosition;
uniform float cubemapOpacity;
uniform float cubemapRotation;
uniform float exposure;
// 0 to 1 fades from the sharp panorama to level 0 of the blurred one; above 1, level blur - 1 of it.
uniform float blur;
uniform bool dither;
uniform sampler2D environment_tex;
uniform sampler2D blurred_environment_tex;

in vec3 worldLookAt;
out vec4 ocolor0;

void main()
{
  vec3 dir = normalize(worldLookAt - worldPosition.xyz);
  // -1.0 * dir.x, so that every GLSL compiler takes the second argument as a float.
  vec2 pos = M_INV_PI * vec2(atan(-dir.z, -1.0 * dir.x), 2.0 * asin(dir.y));
  pos = 0.5 * pos + vec2(0.5, 0.5);
  pos.x += cubemapRotation;
  // Explicit levels: the longitude jumps by a whole turn across the seam, which would pick the coarsest level.
  vec3 envColor = textureLod(environment_tex, pos, 0.0).rgb;
  vec3 blurColor = textureLod(blurred_environment_tex, pos, blur - 1.0).rgb;
  vec3 color = exposure * mix(envColor, blurColor, clamp(blur, 0.0, 1.0));
  ocolor0 = vec4(color, cubemapOpacity);
  if (dither)
    ocolor0 = ditherPreSRGB(ocolor0);
  ocolor0 = linear2sRGBOpt(ocolor0);
}
