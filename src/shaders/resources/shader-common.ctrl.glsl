//- Tavrel Limnex shader library: shader-common.ctrl.glsl
//- The tessellation control stage shared by every skeleton: triangle patches, levels either fixed
//- (tess_subdivision_count) or, in mode 1, from the world length of each edge, capped at 64.

import shader-extensions.glsl

layout(vertices = 3) out;

in vec3 var_normal[];
in vec3 var_tangent[];
in vec3 var_bitangent[];
in vec3 var_position[];
in vec4 var_color[];
in vec2 var_tex_coord0[];
in vec2 var_tex_coord1[];
in vec2 var_tex_coord2[];
in vec2 var_tex_coord3[];
in vec2 var_tex_coord4[];
in vec2 var_tex_coord5[];
in vec2 var_tex_coord6[];
in vec2 var_tex_coord7[];

out vec3 tes_normal[];
out vec3 tes_tangent[];
out vec3 tes_bitangent[];
out vec3 tes_position[];
out vec4 tes_color[];
out vec2 tes_tex_coord0[];
out vec2 tes_tex_coord1[];
out vec2 tes_tex_coord2[];
out vec2 tes_tex_coord3[];
out vec2 tes_tex_coord4[];
out vec2 tes_tex_coord5[];
out vec2 tes_tex_coord6[];
out vec2 tes_tex_coord7[];

//: param auto tess_mode
uniform int tess_mode = 0;
//: param auto tess_subdivision_count
uniform float tess_subdivision_count;
//: param auto tess_edge_invlength
uniform float tess_edge_invlength;

float qvx_edgeLevel(int a, int b)
{
  return clamp(tess_edge_invlength * distance(var_position[a], var_position[b]), 1.0, 64.0);
}

void main()
{
  tes_normal[gl_InvocationID] = var_normal[gl_InvocationID];
  tes_tangent[gl_InvocationID] = var_tangent[gl_InvocationID];
  tes_bitangent[gl_InvocationID] = var_bitangent[gl_InvocationID];
  tes_position[gl_InvocationID] = var_position[gl_InvocationID];
  tes_color[gl_InvocationID] = var_color[gl_InvocationID];
  tes_tex_coord0[gl_InvocationID] = var_tex_coord0[gl_InvocationID];
  tes_tex_coord1[gl_InvocationID] = var_tex_coord1[gl_InvocationID];
  tes_tex_coord2[gl_InvocationID] = var_tex_coord2[gl_InvocationID];
  tes_tex_coord3[gl_InvocationID] = var_tex_coord3[gl_InvocationID];
  tes_tex_coord4[gl_InvocationID] = var_tex_coord4[gl_InvocationID];
  tes_tex_coord5[gl_InvocationID] = var_tex_coord5[gl_InvocationID];
  tes_tex_coord6[gl_InvocationID] = var_tex_coord6[gl_InvocationID];
  tes_tex_coord7[gl_InvocationID] = var_tex_coord7[gl_InvocationID];

  if (gl_InvocationID == 0) {
    if (tess_mode == 1) {
      // Outer level k belongs to the edge opposite vertex k.
      float outer0 = qvx_edgeLevel(1, 2);
      float outer1 = qvx_edgeLevel(0, 2);
      float outer2 = qvx_edgeLevel(1, 0);
      gl_TessLevelOuter[0] = outer0;
      gl_TessLevelOuter[1] = outer1;
      gl_TessLevelOuter[2] = outer2;
      gl_TessLevelInner[0] = (outer0 + outer1 + outer2) / 3.0;
    } else {
      gl_TessLevelOuter[0] = tess_subdivision_count;
      gl_TessLevelOuter[1] = tess_subdivision_count;
      gl_TessLevelOuter[2] = tess_subdivision_count;
      gl_TessLevelInner[0] = tess_subdivision_count;
    }
  }
}
