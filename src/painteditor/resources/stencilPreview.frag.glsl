#version %{VERSION}
%{SHADER_TYPE}

// The stencil image at the display opacity; while the user places it, stronger, black outside its first
// tile where it does not repeat, framed in grey and crossed in white at its centre.
import lib-utils.glsl

uniform vec2 border_thickness;
uniform vec2 center_thickness;
uniform vec2 center_size;
uniform float opacity;
uniform bool is_active;
uniform bool is_grayscale;
uniform bool is_linear;
uniform bool dither;
uniform int tiling;
uniform sampler2D sourceColor;

in vec2 stencil_uv;
out vec4 ocolor0;

void main()
{
  bool outsideU = (stencil_uv.x < 0.0 || stencil_uv.x > 1.0) && (tiling & 1) == 0;
  bool outsideV = (stencil_uv.y < 0.0 || stencil_uv.y > 1.0) && (tiling & 2) == 0;
  bool outside = outsideU || outsideV;
  // Transparent there: nothing to blend, and the fill of the rest of the viewer is what this layer costs.
  if (outside && !is_active)
    discard;

  vec3 color = vec3(0.0);
  if (!outside) {
    // Level 0 is all the sampler's linear filters read; no derivatives inside the branch.
    color = textureLod(sourceColor, stencil_uv, 0.0).rgb;
    if (is_grayscale)
      color = color.rrr;
  }
  float alpha = opacity;

  if (is_active) {
    alpha += 0.5 * (1.0 - opacity);
    if (floor(stencil_uv) == vec2(0.0)) {
      vec2 d = abs(stencil_uv - 0.5);
      if (d.x > 0.5 - border_thickness.x || d.y > 0.5 - border_thickness.y)
        color = mix(color, vec3(0.6), 0.5);
      if (all(lessThan(d, vec2(center_thickness.x, center_size.y)))
          || all(lessThan(d, vec2(center_size.x, center_thickness.y))))
        color = mix(color, vec3(1.0), 0.5);
    }
  }

  if (dither)
    color = ditherPreSRGB(color);
  if (!is_linear)
    color = linear2sRGBOpt(color);
  ocolor0 = vec4(color, alpha);
}
