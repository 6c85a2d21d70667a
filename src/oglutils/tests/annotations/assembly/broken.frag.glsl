#version %{VERSION}
import assembly-test/mod-a.glsl
out vec4 ocolor0;
void main()
{
  ocolor0 = vec4(fromA(), undeclaredThing, 0.0, 1.0);
}
