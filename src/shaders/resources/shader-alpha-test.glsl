//- Tavrel Limnex shader library: shader-alpha-test.glsl
//- The alpha test of the lit skeletons: with qvx_alpha_test set, a fragment whose alpha is below 1 is
//- discarded.
//-   void qvx_alphaTest(float alpha)

uniform bool qvx_alpha_test = false;

void qvx_alphaTest(float alpha)
{
  if (qvx_alpha_test && alpha < 1.0)
    discard;
}
