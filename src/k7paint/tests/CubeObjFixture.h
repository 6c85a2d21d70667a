#pragma once

// A mesh for project tests: two quads in two materials ("Front", "Side"), with UVs, as an OBJ file and its
// material library "cube.mtl".

namespace Qvx::test {

inline const char* const kCubeObj = R"(mtllib cube.mtl
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
usemtl Front
f 1/1/1 2/2/1 3/3/1 4/4/1
usemtl Side
f 1/1/1 5/2/1 6/3/1 2/4/1
)";
inline const char* const kCubeMtl = R"(newmtl Front
Kd 1 0 0
newmtl Side
Kd 0 1 0
)";

} // namespace Qvx::test
