#version %{VERSION}
%{SHADER_TYPE}

// What a mesh whose shader cannot be used is drawn with: its position, or its UVs in the 2D view.
in vec4 in_position;
in vec3 in_normal;
in vec3 in_tangent;
in vec3 in_bitangent;
in vec2 in_uv0;

uniform mat4 mvp_matrix;
uniform bool isTextureView;

out vec3 var_normal;
out vec3 var_tangent;
out vec3 var_bitangent;
out vec3 var_position;
out vec2 var_tex_coord0;

void main()
{
  var_normal = in_normal;
  var_tangent = in_tangent;
  var_bitangent = in_bitangent;
  var_position = in_position.xyz;
  var_tex_coord0 = in_uv0;
  gl_Position = mvp_matrix * (isTextureView ? vec4(in_uv0, 0.0, 1.0) : in_position);
}
