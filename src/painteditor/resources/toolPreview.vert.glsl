#version %{VERSION}
%{SHADER_TYPE}

// The brush footprint: the screen quad's -1..1 square placed on the surface under the cursor.
in vec4 in_position;
in vec2 in_uv0;
uniform mat4 mvp_matrix;
out vec2 uv;

void main()
{
  uv = in_uv0;
  gl_Position = mvp_matrix * in_position;
}
