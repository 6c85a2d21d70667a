#version %{VERSION}
%{SHADER_TYPE}

// A vertical gradient; in the 2D view a board of UV-tile cells (highlighted tiles in the checker colour) with
// integer grid lines, the U axis in red and the V axis in green (dimmed on their negative side) and highlighted
// tile edges in the selection colour.
import lib-utils.glsl

uniform vec4 color;
uniform vec4 alt_color;
uniform vec4 checker_color;
uniform vec4 selection_color;
uniform vec4 grid_color;
uniform vec2 inv_texture_size;
uniform bool enable_checker;
uniform bool enable_grid;
uniform bool dither;
uniform usampler2D tex;

in vec3 uv;
out vec4 ocolor0;

uint cellAt(vec2 cell)
{
  return textureLod(tex, cell * inv_texture_size, 0.0).r;
}

void main()
{
  vec3 background = mix(color.rgb, alt_color.rgb, uv.z);
  vec3 foreground = background;
  if (enable_checker) {
    uint cell = cellAt(floor(uv.xy) + 0.5);
    if ((cell & 0xF0u) >= 112u)
      foreground = checker_color.rgb;
    if (enable_grid) {
      vec2 width = fwidth(uv.xy);
      vec2 a = abs(uv.xy) / width;
      vec2 g = abs(fract(uv.xy - 0.5) - 0.5) / width;
      vec3 axis = (1.0 - min(a.x, 1.0)) * (uv.y >= 0.0 ? 1.0 : 0.3) * vec3(0.0, 1.0, 0.0)
          + (1.0 - min(a.y, 1.0)) * (uv.x >= 0.0 ? 1.0 : 0.3) * vec3(1.0, 0.0, 0.0)
          + min(min(a.x, a.y), 1.0) * grid_color.rgb;
      uint left = cellAt(vec2(floor(uv.x + 0.5), floor(uv.y)) + 0.5);
      uint below = cellAt(vec2(floor(uv.x), floor(uv.y + 0.5)) + 0.5);
      vec3 vertical = (left & 3u) >= 2u ? selection_color.rgb : axis;
      vec3 horizontal = (below & 0xCu) >= 6u ? selection_color.rgb : axis;
      foreground = (1.0 - min(g.x, 1.0)) * vertical + (1.0 - min(g.y, 1.0)) * horizontal
          + min(min(g.x, g.y), 1.0) * foreground;
    }
  }
  vec4 result = vec4(foreground, 1.0);
  if (dither)
    result = ditherPreSRGB(result);
  ocolor0 = linear2sRGBOpt(result);
}
