#version %{VERSION}
%{SHADER_TYPE}

// The straight-line preview: window pixels (y down) to clip space; dist counts pixels from the reference so
// that the dashes start at the last painted point.
in vec3 in_position;
uniform mat3 windowToNDC;
uniform vec2 ref_position;
out float dist;

void main()
{
  dist = length(in_position.xy - ref_position);
  gl_Position = vec4((windowToNDC * in_position).xy, 0.0, 1.0);
}
