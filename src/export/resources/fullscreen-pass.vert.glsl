#version %{VERSION}
%{SHADER_TYPE}

// A full-screen pass: the quad covers clip space and vpos runs over the target's texel centres.
in vec4 in_position;
out vec2 vpos;

void main()
{
  gl_Position = in_position;
  vpos = in_position.xy * 0.5 + 0.5;
}
