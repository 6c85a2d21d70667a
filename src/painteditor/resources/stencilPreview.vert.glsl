#version 330 core

// The stencil over the whole viewer: the screen quad's corners carried to stencil texture coordinates.
in vec4 in_position;
in vec2 in_uv0;
uniform mat3 stencil_matrix;
uniform vec2 screen_scale;
out vec2 stencil_uv;

void main()
{
  stencil_uv = (stencil_matrix * vec3(screen_scale * in_position.xy, 1.0)).xy;
  gl_Position = in_position;
}
