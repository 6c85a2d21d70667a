#version %{VERSION}
%{FEATURES}
%{SHADER_TYPE}
import assembly-test/mod-b.glsl
import %{USER_FRAG}
import assembly-test/mod-a.glsl
in vec2 var_uv;
out vec4 ocolor0;
//: param custom { "default": 0.125, "label": "Blue" }
uniform float blue;
void main()
{
#ifdef SHADER_FRAGMENT
  ocolor0 = vec4(fromA(), fromB(), blue, userValue());
#endif
}
