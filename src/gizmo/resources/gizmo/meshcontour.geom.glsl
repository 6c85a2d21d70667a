#version %{VERSION}
%{SHADER_TYPE}

// The silhouette grown by one pixel: every triangle again, shifted one pixel left, right, up and down. A clip
// offset of 2 w / size moves a vertex by one pixel after the perspective divide.
layout(triangles) in;
layout(triangle_strip, max_vertices = 15) out;
uniform vec2 pixelsize;

void main()
{
  const vec2 offsets[5] = vec2[5](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, -1.0));
  for (int k = 0; k < 5; ++k) {
    for (int i = 0; i < 3; ++i) {
      vec4 p = gl_in[i].gl_Position;
      p.xy += offsets[k] * pixelsize * 2.0 * p.w;
      gl_Position = p;
      EmitVertex();
    }
    EndPrimitive();
  }
}
