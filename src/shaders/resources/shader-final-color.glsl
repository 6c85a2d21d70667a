//- Tavrel Limnex shader library: shader-final-color.glsl
//- What the colour passes do once shade() has run: the quick mask of the selection, dithering and the
//- conversion to sRGB (skipped when the user's file defines DISABLE_FRAMEBUFFER_SRGB_CONVERSION).
//- Imported after the user's file.
//-   vec3 qvx_applyQuickMask(vec3 color, vec2 tex_coord)
//-   vec4 qvx_finishColor(vec4 color)

import lib-utils.glsl

//: param auto selection_enable
uniform bool qvx_has_selection;
//: param auto selection_edited
uniform bool qvx_selection_is_edited;
//: param auto texture_selection
uniform sampler2D qvx_selection_tex;
//: param auto dither
uniform bool qvx_dither;

const vec4 QVX_QUICK_MASK_COLOR = vec4(0.0, 0.0, 0.0, 1.0);

vec3 qvx_applyQuickMask(vec3 color, vec2 tex_coord)
{
  if (!qvx_has_selection)
    return color;
  float mask = 1.0 - texture(qvx_selection_tex, tex_coord).r;
  if (qvx_selection_is_edited) {
    // A checkerboard of 32 cells per UV unit, grey 0.3 and 0.7, shows where the selection is being edited.
    vec2 g = step(fract(32.0 * tex_coord), vec2(0.5));
    float grey = 0.4 * abs(g.y - g.x) + 0.3;
    color = mix(color, vec3(grey), 0.15);
  } else {
    mask *= QVX_QUICK_MASK_COLOR.a;
  }
  return mix(color, QVX_QUICK_MASK_COLOR.rgb, mask);
}

vec4 qvx_finishColor(vec4 color)
{
  if (qvx_dither)
    color = ditherPreSRGB(color);
#ifndef DISABLE_FRAMEBUFFER_SRGB_CONVERSION
  color = linear2sRGBOpt(color);
#endif
  return color;
}
