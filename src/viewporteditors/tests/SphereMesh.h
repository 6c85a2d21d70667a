#pragma once

// A unit UV sphere made in code, counter-clockwise seen from outside, with normals and UVs (u round the y axis,
// v from the top pole): what the guides and duplicate dots are drawn and cast against.

#include "renderer/tests/MeshFixtures.h"

#include <cmath>

namespace Qvx::ViewportEditorsTest {

inline MeshSpec sphereSpec(int rings, int sectors)
{
    MeshSpec spec;
    for (int r = 0; r <= rings; ++r) {
        const float phi = float(M_PI) * float(r) / float(rings);
        for (int s = 0; s <= sectors; ++s) {
            const float theta = 2.f * float(M_PI) * float(s) / float(sectors);
            const Eigen::Vector3f p(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            spec.positions.push_back(p);
            spec.normals.push_back(p);
            spec.uvs.emplace_back(float(s) / float(sectors), float(r) / float(rings));
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < sectors; ++s) {
            const unsigned a = unsigned(r * (sectors + 1) + s), b = a + unsigned(sectors + 1);
            spec.faces.push_back({ a, a + 1, b });
            spec.faces.push_back({ a + 1, b + 1, b });
        }
    }
    return spec;
}

} // namespace Qvx::ViewportEditorsTest
