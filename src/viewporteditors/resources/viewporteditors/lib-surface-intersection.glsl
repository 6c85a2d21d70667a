// The band on a surface where a distance to a guide (plane or line) is small: halfWidth pixels wide whatever
// the zoom, the inner colour on its middle half, the outer colour towards its edges, fading at the edge.
uniform vec3 innerColor;
uniform vec3 outerColor;
uniform float halfWidth;
uniform mat4 mvp_inv;
uniform vec2 viewport;

vec3 unprojectNdc(vec3 q)
{
  vec4 p = mvp_inv * vec4(q, 1.0);
  return p.xyz / p.w;
}

vec4 surfaceIntersectionColor(float distance, vec3 P, vec4 c)
{
  vec3 n = c.xyz / c.w;
  float W = min(length(unprojectNdc(n + vec3(halfWidth / viewport.x, 0.0, 0.0)) - P),
                length(unprojectNdc(n + vec3(0.0, halfWidth / viewport.y, 0.0)) - P));
  if (distance > W)
    discard;
  float a = fwidth(distance);
  float t = smoothstep(0.5 * W - 1.5 * a, 0.5 * W + 1.5 * a, distance);
  return vec4(mix(innerColor, outerColor, t), 1.0 - smoothstep(W - 3.0 * a, W, distance));
}
