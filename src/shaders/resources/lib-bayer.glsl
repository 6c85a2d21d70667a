//- Tavrel Limnex shader library: lib-bayer.glsl
//- Ordered dithering.
//-   float bayerMatrix8(uvec2 coords): the 8 x 8 Bayer threshold of a pixel, (index + 0.5) / 64.

float bayerMatrix8(uvec2 coords)
{
  uint x = coords.x & 7u;
  uint y = coords.y & 7u;
  uint xy = x ^ y;
  // x ^ y on the even bits and y on the odd bits, with the six bits in reverse order.
  uint index = ((xy & 1u) << 5) | ((y & 1u) << 4) | ((xy & 2u) << 2) | ((y & 2u) << 1) | ((xy & 4u) >> 1)
      | ((y & 4u) >> 2);
  return (float(index) + 0.5) / 64.0;
}
