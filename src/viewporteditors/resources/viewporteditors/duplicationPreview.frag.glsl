#version %{VERSION}
%{SHADER_TYPE}

// A dot or a ring: transparent inside holeRadius, outerColor up to the edge between the hole and the rim
// (innerOuterRatio of the way), innerColor beyond, anti-aliased over about a pixel.
uniform vec4 innerColor;
uniform vec4 outerColor;
uniform float holeRadius;
uniform float innerOuterRatio;
in vec2 corner;
out vec4 ocolor0;

void main()
{
  float d = length(corner);
  float a = fwidth(d) * 0.5;
  float alpha = (1.0 - smoothstep(1.0 - 2.0 * a, 1.0, d)) * smoothstep(holeRadius - a, holeRadius + a, d);
  float edge = mix(holeRadius, 1.0, innerOuterRatio);
  float t = smoothstep(edge - a, edge + a, d);
  ocolor0 = vec4(mix(outerColor, innerColor, t).rgb, alpha);
}
