#version 330 core

// The live particles of a physics stroke as point sprites. "in_position" stays the first attribute: the
// buffer layout addresses it by position.
in vec3 in_position;

uniform mat4 modelview_matrix;
uniform mat4 projection_matrix;
uniform float screen_height;
uniform float tool_size;
// 0 viewport, 1 object, anything else texture.
uniform int brush_size_space;

void main()
{
  vec4 eye = modelview_matrix * vec4(in_position, 1.0);
  gl_Position = projection_matrix * eye;
  float size = 10.0;
  if (brush_size_space == 0) {
    size = screen_height * tool_size;
  } else if (brush_size_space == 1) {
    vec4 p = projection_matrix * vec4(0.0, tool_size, eye.z, eye.w);
    size = 0.5 * screen_height * p.y / p.w;
  }
  gl_PointSize = min(size, 20.0);
}
