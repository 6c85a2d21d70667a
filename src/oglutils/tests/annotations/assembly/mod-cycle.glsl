import assembly-test/mod-cycle.glsl
float fromCycle() { return 1.0; }
