#version %{VERSION}
%{SHADER_TYPE}
%{FEATURES}

// An edge over the picked ID region takes the wire colour, any other edge the ID map's own colour. Without a
// selection the map is uniform white and so is the picked colour: every edge takes the wire colour.
import lib-sparse.glsl

uniform SamplerSparse tex;
uniform vec3 map_id_color;
uniform vec4 color;
uniform float tolerance;

in vec2 var_tex_coord0;
out vec4 ocolor0;

void main()
{
  vec4 idColor = textureSparse(tex, getSparseCoord(var_tex_coord0));
  vec3 difference = abs(idColor.rgb - map_id_color);
  float err = difference.r + difference.g + difference.b;
  ocolor0 = err < tolerance ? color : idColor;
}
