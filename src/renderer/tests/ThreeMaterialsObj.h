#pragma once

// A mesh of three materials, written next to its material library by the tests that import it.
namespace Qvx {

// Three materials, one without UVs; Bare has three triangles, Wood two, Metal one.
inline const char* const threeMaterialsObj = R"(mtllib three.mtl
v 0 0 0
v 1 0 0
v 0 1 0
v 1 1 0
v 0 0 1
v 1 0 1
v 0 1 1
v 0.2 0.3 0.5
vt 0 0
vt 1 0
vt 0 1
vt 1 1
usemtl Wood
f 1/1 2/2 3/3
f 2/2 4/4 3/3
usemtl Metal
f 5/1 6/2 7/3
usemtl Bare
f 1 5 2
f 2 5 6
f 8 2 7
)";
inline const char* const threeMaterialsMtl = "newmtl Wood\nKd 1 0 0\nnewmtl Metal\nKd 0 1 0\nnewmtl Bare\nKd 0 0 1\n";

} // namespace Qvx
