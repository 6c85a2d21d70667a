#version %{VERSION}
%{SHADER_TYPE}

// Any panorama to opaque float colour: grey sources spread to red, green and blue.
uniform sampler2D texture;
uniform bool isGrayscale;
in vec2 tex_coord;
out vec4 ocolor0;

void main()
{
  vec4 color = textureLod(texture, tex_coord, 0.0);
  ocolor0 = isGrayscale ? vec4(color.rrr, 1.0) : vec4(color.rgb, 1.0);
}
