//- Tavrel Limnex shader library: lib-vectors.glsl
//- Local frames and eye vectors (fragment stage; needs shader-common.frag.glsl for V2F).
//-   LocalVectors: vertexNormal, tangent, bitangent, normal, eye (world space)
//-   bool isBackFace()
//-   vec3 getEyeVec(vec3 position)
//-   vec3 tangentSpaceToWorldSpace(vec3 vecTS, V2F inputs)
//-   vec3 worldSpaceToTangentSpace(vec3 vecWS, V2F inputs)
//-   LocalVectors computeLocalFrame(V2F inputs[, vec3 normal, float anisoAngle])

import lib-normal.glsl

#ifndef QVX_IS_2D_VIEW
#define QVX_IS_2D_VIEW
//: param auto is_2d_view
uniform bool is2DView;
#endif
//: param auto is_perspective_projection
uniform bool is_perspective;
//: param auto world_eye_position
uniform vec3 camera_pos;
//: param auto world_camera_direction
uniform vec3 camera_dir;
//: param auto facing
uniform int facing;

struct LocalVectors {
  vec3 vertexNormal;
  vec3 tangent;
  vec3 bitangent;
  vec3 normal;
  vec3 eye;
};

// facing -1 treats every face as a back face, 0 asks the rasteriser, anything else treats faces as front.
bool isBackFace() { return facing == -1 || (facing == 0 && !gl_FrontFacing); }

vec3 getEyeVec(vec3 position) { return is_perspective ? normalize(camera_pos - position) : -camera_dir; }

vec3 tangentSpaceToWorldSpace(vec3 vecTS, V2F inputs)
{
  return normalize(vecTS.x * inputs.tangent + vecTS.y * inputs.bitangent + vecTS.z * inputs.normal);
}

vec3 worldSpaceToTangentSpace(vec3 vecWS, V2F inputs)
{
  return normalize(transpose(mat3(inputs.tangent, inputs.bitangent, inputs.normal)) * vecWS);
}

LocalVectors computeLocalFrame(V2F inputs, vec3 normal, float anisoAngle)
{
  LocalVectors vectors;
  vectors.vertexNormal = inputs.normal;
  vectors.normal = normal;
  if (isBackFace()) {
    vectors.vertexNormal = -vectors.vertexNormal;
    vectors.normal = -vectors.normal;
  }
  vectors.eye = is2DView ? vectors.normal : getEyeVec(inputs.position);
  // An eye below the shading normal is brought back to its visible side.
  if (dot(vectors.eye, vectors.normal) < 0.0)
    vectors.eye = reflect(vectors.eye, vectors.normal);
  // A mesh without a tangent frame (no UVs, or read without the tangent step) gives zero vectors, and
  // normalising zero would make every environment sample NaN: any frame around the normal serves instead.
  vec3 tangent = inputs.tangent - vectors.normal * dot(inputs.tangent, vectors.normal);
  if (dot(tangent, tangent) < 1e-12)
    tangent = cross(vectors.normal, abs(vectors.normal.x) < 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0));
  vectors.tangent = normalize(tangent);
  vec3 bitangent = inputs.bitangent - vectors.normal * dot(inputs.bitangent, vectors.normal)
      - vectors.tangent * dot(inputs.bitangent, vectors.tangent);
  if (dot(bitangent, bitangent) < 1e-12)
    bitangent = cross(vectors.normal, vectors.tangent);
  vectors.bitangent = normalize(bitangent);
  float cosAngle = cos(anisoAngle);
  float sinAngle = sin(anisoAngle);
  tangent = vectors.tangent;
  vectors.tangent = cosAngle * tangent - sinAngle * vectors.bitangent;
  vectors.bitangent = cosAngle * vectors.bitangent + sinAngle * tangent;
  return vectors;
}

LocalVectors computeLocalFrame(V2F inputs)
{
  vec3 normal = computeWSNormal(inputs.sparse_coord, inputs.tangent, inputs.bitangent, inputs.normal);
  return computeLocalFrame(inputs, normal, 0.0);
}
