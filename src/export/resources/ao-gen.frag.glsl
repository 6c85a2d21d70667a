#version %{VERSION}
%{SHADER_TYPE}

// The mixed ambient occlusion of a texture set: its baked AO mesh map (or white), combined with the painted
// ambient occlusion channel by the texture set's blending mode.
import lib-sampler.glsl
import lib-utils.glsl

in vec2 vpos;
out vec4 ocolor0;

void main()
{
  vec2 base = texture(base_ao_tex.tex, vpos).ra;
  float ao = base.x + (1.0 - base.y);
  if (ao_tex.is_set) {
    vec2 painted = texture(ao_tex.tex, vpos).rg;
    // Premultiplied value and coverage: unpainted texels read as no occlusion.
    float channel = painted.x * painted.y + (1.0 - painted.y);
    if (ao_blending_mode == BlendingMode_Replace)
      ao = channel;
    else if (ao_blending_mode == BlendingMode_Multiply)
      ao *= channel;
  }
  ao = mix(1.0, ao, ao_intensity);
  ocolor0 = vec4(ao, 0.0, 0.0, 0.0);
}
