#version %{VERSION}
%{SHADER_TYPE}

// Glyph coverage in the active or dimmed colour over the box colour; a label under the cursor vanishes.
uniform vec4 dimmedgray;
uniform vec4 foreground;
uniform vec4 background;
uniform sampler2D tex;
in vec2 atlasCoord;
in float isActive;
in float isBackground;
in float cursorDistance;
out vec4 ocolor0;

void main()
{
  vec4 fore = mix(dimmedgray, foreground, isActive);
  vec4 back = isBackground >= 0.5 ? background : vec4(0.0);
  vec4 color = mix(back, fore, texture(tex, atlasCoord).r);
  ocolor0 = vec4(color.rgb, cursorDistance >= 0.0 ? color.a : 0.0);
}
