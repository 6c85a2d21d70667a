#version %{VERSION}
in vec3 var_never_written;
out vec4 ocolor0;
void main() { ocolor0 = vec4(var_never_written, 1.0); }
