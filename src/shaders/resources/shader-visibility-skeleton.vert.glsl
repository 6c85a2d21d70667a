#version 330
import shader-common.vert.glsl
