#version %{VERSION}
%{SHADER_TYPE}
import shader-common.eval.glsl
