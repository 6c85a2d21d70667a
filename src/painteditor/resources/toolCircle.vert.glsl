#version %{VERSION}
%{SHADER_TYPE}

// The footprint's unit circle; the angle (in turns) runs the dashes along it.
in vec3 in_position;
uniform mat4 mvp_matrix;
out float angle;

void main()
{
  angle = in_position.z * 0.159155;
  gl_Position = mvp_matrix * vec4(in_position.xy, 0.0, 1.0);
}
