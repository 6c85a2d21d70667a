#version %{VERSION}
%{SHADER_TYPE}

// The clone source marker's corner brackets; z is the running fraction of the drawn length.
in vec4 in_position;
uniform mat4 mvp_matrix;
out float lineparam;

void main()
{
  lineparam = in_position.z;
  gl_Position = mvp_matrix * vec4(in_position.xy, 0.0, 1.0);
}
