#version %{VERSION}
%{SHADER_TYPE}
import shader-common.vert.glsl
