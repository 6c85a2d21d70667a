#version %{VERSION}
%{SHADER_TYPE}
%{FEATURES}

// The tiles of the sparse textures the fragment needs.
import lib-visibility.glsl

in vec2 var_tex_coord0;
out uvec4 ocolor0;

void main()
{
  ocolor0 = visibilityUVOfFragment(var_tex_coord0);
}
