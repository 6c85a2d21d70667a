#version %{VERSION}
%{SHADER_TYPE}

// The edges of a mesh: in the 3D view moved by the frame's sub-pixel offset like the shaded mesh under them, in
// the 2D view laid out by their first UV set.
in vec4 in_position;
in vec2 in_uv0;

uniform mat4 transform;
uniform vec2 pixel_offset;
uniform bool isTextureView;

out vec2 var_tex_coord0;

void main()
{
  var_tex_coord0 = in_uv0;
  if (isTextureView) {
    gl_Position = transform * vec4(in_uv0, 0.0, 1.0);
  } else {
    vec4 p = transform * in_position;
    p.xy += p.w * pixel_offset;
    gl_Position = p;
  }
}
