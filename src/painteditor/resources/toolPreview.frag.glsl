#version %{VERSION}
%{SHADER_TYPE}

// The brush footprint tinted as the tool paints: the colour by tool type, masked by the brush shape and cut by
// the stencil where one applies.
import lib-utils.glsl

uniform vec2 screen_size_inv;
uniform vec2 screen_scale;
uniform mat3 stencil_matrix;
uniform int stencil_tiling;
uniform int tool_type;
uniform float opacity;
uniform bool is_grayscale;
uniform bool is_linear_color;
uniform bool use_stencil;
uniform bool is_mono_channel;
uniform bool invert_y;
uniform sampler2D sourceColor;
uniform sampler2D sourceTransparent;
uniform sampler2D sourceStencil;

in vec2 uv;
out vec4 ocolor0;

vec4 sampleColor(vec2 at)
{
  vec4 color = texture(sourceColor, at);
  if (invert_y)
    color.g = 1.0 - color.g;
  return color;
}

void main()
{
  vec2 p = (2.0 * gl_FragCoord.xy * screen_size_inv - 1.0) * screen_scale;
  vec2 stencilUv = (stencil_matrix * vec3(p, 1.0)).xy;

  vec4 color;
  if (tool_type == 0) {
    float a = uv.x <= 0.5 ? 1.0 : 0.0;
    float b = uv.y <= 0.5 ? 1.0 : 0.0;
    color = vec4(abs(a - b) * 0.3 + 0.5);
  } else if (tool_type == 1) {
    color = sampleColor(uv);
  } else if (tool_type == 2) {
    color = sampleColor(stencilUv);
  } else if (tool_type == 3 || tool_type == 4) {
    color = vec4(1.0);
  } else {
    color = vec4(vec3(1.0, 0.5, 0.0) * step(0.5, fract(4.0 * (uv.x + uv.y))), 1.0);
  }

  if (tool_type != 0) {
    if (is_grayscale)
      color = vec4(color.rrr, color.g);
    if (!is_linear_color)
      color.rgb = linear2sRGBOpt(color.rgb);
    if (is_mono_channel)
      color.rgb = vec3(RGB2Gray(color.rgb));
  }

  vec4 mask = texture(sourceTransparent, uv);
  float alpha = mask.a * mask.r * color.a;
  if (use_stencil) {
    if (tool_type != 2) {
      vec4 stencil = texture(sourceStencil, stencilUv);
      alpha *= stencil.r * stencil.a;
    }
    bool outsideU = stencilUv.x < 0.0 || stencilUv.x > 1.0;
    bool outsideV = stencilUv.y < 0.0 || stencilUv.y > 1.0;
    if ((outsideU && (stencil_tiling & 1) == 0) || (outsideV && (stencil_tiling & 2) == 0))
      alpha = 0.0;
  }
  ocolor0 = vec4(color.rgb, opacity * alpha);
}
