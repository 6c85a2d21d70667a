uniform sampler2D legacy;
// two uses on one line give one warning
vec4 old(vec2 uv) { return texture2D(legacy, uv) + texture2D (legacy, uv) + texture2DLod(legacy, uv, 0.0); }
