#version %{VERSION}
%{SHADER_TYPE}
%{FEATURES}

// One texture of a texture set alone: a colour as it is, a signed float channel in the negative and positive
// colours, the composed normal; over a checkerboard by its alpha, lit from the camera unless unlit, under the
// quick mask of the selection, then converted for the target.
import lib-sparse.glsl
import lib-normal.glsl
import lib-utils.glsl

uniform SamplerSparse diffuse_tex;
uniform SamplerSparse selection_tex;
uniform vec3 camera_pos;
uniform bool is_mode_unlit;
uniform float color_scale;
uniform bool dither;
uniform bool has_selection;
uniform bool selection_is_edited;
uniform bool is_channel_normal;
uniform float normal_y_coeff;
uniform bool is_color;
uniform vec3 negative_color;
uniform vec3 positive_color;
uniform bool has_alpha;
uniform bool use_checkerboard;
uniform bool combine_normal;

// The colour the quick mask darkens the unselected area towards, with its strength.
const vec4 QUICK_MASK_COLOR = %{QUICK_MASK_COLOR};

in vec3 var_normal;
in vec3 var_position;
in vec2 var_tex_coord0;
out vec4 ocolor0;

// 0 or 1 in alternate cells of 1/32 in UV.
float checker(vec2 uv)
{
  vec2 cell = mod(floor(uv * 32.0), 2.0);
  return abs(cell.x - cell.y);
}

void main()
{
  SparseCoord coord = getSparseCoord(var_tex_coord0);
  vec4 color;
  if (combine_normal) {
    vec3 n = getTSNormal(coord);
    n.y *= normal_y_coeff;
    color = vec4(n * 0.5 + 0.5, 1.0);
  } else {
    // Channels are stored premultiplied.
    color = textureSparse(diffuse_tex, coord);
    if (is_channel_normal)
      color.g = color.a * max(0.0, -normal_y_coeff) + color.g * normal_y_coeff;
    if (!is_color) {
      float v = color.r;
      color = vec4((v >= 0.0 ? positive_color : -negative_color) * v, has_alpha ? color.g : 1.0);
    }
  }

  if (use_checkerboard)
    color = vec4(color_scale * color.rgb + vec3(checker(var_tex_coord0) * 0.3 + 0.6) * (1.0 - color.a), 1.0);

  if (!is_mode_unlit) {
    vec3 toCamera = normalize(camera_pos - var_position);
    color.rgb *= abs(dot(normalize(var_normal), toCamera));
  }

  if (has_selection) {
    float mask = 1.0 - textureSparse(selection_tex, coord).r;
    if (selection_is_edited)
      color.rgb = mix(color.rgb, vec3(checker(var_tex_coord0) * 0.5 + 0.2), 0.5);
    else
      mask *= QUICK_MASK_COLOR.a;
    color.rgb = mix(color.rgb, QUICK_MASK_COLOR.rgb, mask);
  }

  if (dither)
    color = ditherPreSRGB(color);
  ocolor0 = convertOutput(color);
}
