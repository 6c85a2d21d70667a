#version %{VERSION}
%{SHADER_TYPE}
import shader-common.ctrl.glsl
