#pragma once

// A mesh of the viewport tests, as OBJ text with its material library.

namespace Qvx::test {

// Three materials side by side in the plane z = 0, facing +z: Wood on the left, Metal in the middle, Bare on the
// right, two triangles each.
inline constexpr char kThreeMaterialsObj[] = R"(mtllib three.mtl
v -3 -1 0
v -1 -1 0
v -1 1 0
v -3 1 0
v 1 -1 0
v 1 1 0
v 3 -1 0
v 3 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
usemtl Wood
f 1/1/1 2/2/1 3/3/1
f 1/1/1 3/3/1 4/4/1
usemtl Metal
f 2/1/1 5/2/1 6/3/1
f 2/1/1 6/3/1 3/4/1
usemtl Bare
f 5/1/1 7/2/1 8/3/1
f 5/1/1 8/3/1 6/4/1
)";
inline constexpr char kThreeMaterialsMtl[] = "newmtl Wood\nKd 1 0 0\nnewmtl Metal\nKd 0 1 0\nnewmtl Bare\nKd 0 0 1\n";

} // namespace Qvx::test
