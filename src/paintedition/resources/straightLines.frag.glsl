#version %{VERSION}
%{SHADER_TYPE}

// Dashes with a period of 8 pixels: dark around 4 + 8k, grey around 8k, with soft ramps between.
in float dist;
out vec4 fragColor;

void main()
{
  float dots = smoothstep(1.25, 2.75, abs(mod(dist, 8.0) - 4.0));
  fragColor = vec4(vec3(0.625 * dots), 0.8);
}
