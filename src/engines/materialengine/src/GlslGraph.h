#pragma once

#include "engines/materialengine/src/MaterialGraph.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TavrelEngine {

// A node of a graph as one GLSL 4.50 fragment program: every node it reads becomes a function of the pixel,
// evaluated the way the CPU engine evaluates it. The program writes the node's RGBA value at the pixel
// `ivec2(gl_FragCoord.xy)` of a `u_size` target, so that the rows it reads back come top row first.
//
// Uniforms: `u_size` (ivec2), `u_params[2 * nodes]` (the two parameters of node k at 2k and 2k + 1; an image
// node's second is negative while its input has no image), and one `sampler2D u_imageN` per image input in
// `imageUids` order, bound to texture unit N.
struct GlslProgram
{
    std::string vertex;
    std::string fragment;
    std::vector<std::uint32_t> imageUids;
};

GlslProgram glslProgram(const Graph& graph, int node);

} // namespace TavrelEngine
