import assembly-test/mod-a.glsl
//: param auto b_value
uniform float bValue;
float fromB() { return fromA() + 0.5; }
