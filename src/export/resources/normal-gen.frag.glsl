#version %{VERSION}
%{SHADER_TYPE}

// The tangent-space normal map of a texture set: the baked normal mesh map (or flat), oriented by the height
// gradient, then combined with the painted normal channel by the texture set's blending mode.
import lib-sampler.glsl
import lib-utils.glsl
import lib-normal.glsl

uniform sampler2D height_grad_texture;
uniform bool height_grad_texture_is_set;
uniform float normal_y_coeff;

in vec2 vpos;
out vec4 ocolor0;

void main()
{
  vec3 heightNormal = vec3(0.0, 0.0, 1.0);
  if (height_grad_texture_is_set)
    heightNormal = normalize(vec3(texture(height_grad_texture, vpos).xy, HEIGHT_FACTOR));
  vec3 n = normalBlendOriented(normalUnpack(texture(base_normal_texture.tex, vpos), base_normal_y_coeff),
    heightNormal);
  if (normal_texture.is_set) {
    vec3 painted = normalUnpack(texture(normal_texture.tex, vpos), 1.0);
    if (normal_blending_mode == BlendingMode_Replace)
      n = normalBlendOriented(heightNormal, painted);
    else if (normal_blending_mode == BlendingMode_NM_Combine)
      n = normalBlendOriented(n, painted);
  }
  n.y *= normal_y_coeff;
  ocolor0 = vec4(n * 0.5 + 0.5, 1.0);
}
