#version %{VERSION}
%{SHADER_TYPE}

// Level 0 of the source through the pass's sampler: with linear filtering a target half as tall averages
// pairs of rows.
uniform sampler2D texture;
in vec2 tex_coord;
out vec4 ocolor0;

void main()
{
  ocolor0 = textureLod(texture, tex_coord, 0.0);
}
