/*
 * Turns one node of a graph into the source text of a GLSL program. The nodes it depends on are
 * first put in dependency order, then written out as one function each, and `main` calls the
 * function of the requested node. Colours and seeds become literals in the text while node
 * parameters are read from `u_params`, so a new parameter value can reuse the program but a new
 * colour cannot. The formulas mirror `Evaluator::at` in MaterialGraph.cpp, so the two have to
 * change together.
 */
#include "engines/materialengine/src/GlslGraph.h"

#include <algorithm>
#include <locale>
#include <set>
#include <sstream>

namespace TavrelEngine {

namespace {

// The nodes `node` reads, itself last, each after the nodes it reads.
void collect(const Graph& graph, int node, std::vector<bool>& seen, std::vector<int>& order)
{
    // Also ends the recursion at an absent source, which is -1, and keeps a node read along two
    // paths from being listed twice.
    if (node < 0 || std::size_t(node) >= graph.nodes.size() || seen[std::size_t(node)])
        return;
    seen[std::size_t(node)] = true;
    const Node& n = graph.nodes[std::size_t(node)];
    collect(graph, n.sourceA, seen, order);
    collect(graph, n.sourceB, seen, order);
    // Appended after both sources: GLSL needs a function declared before it is called, and the
    // functions are written in this order.
    order.push_back(node);
}

std::string vec4Of(const Rgba& c)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point a point; a comma would split one component into
    // two arguments.
    out.imbue(std::locale::classic());
    // Nine significant digits bring a 32-bit float back exactly, and `showpoint` writes 1 as
    // 1.00000000, a float literal.
    out.precision(9);
    out << std::showpoint << "vec4(" << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3] << ")";
    return out.str();
}

} // namespace

GlslProgram glslProgram(const Graph& graph, int node)
{
    GlslProgram program;
    program.vertex = "#version 450 core\n"
                     "// One triangle over the whole target.\n"
                     "void main()\n"
                     "{\n"
                     "    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                     "    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);\n"
                     "}\n";

    std::vector<bool> seen(graph.nodes.size(), false);
    std::vector<int> order;
    collect(graph, node, seen, order);

    std::ostringstream f;
    f.imbue(std::locale::classic());
    // `u_params` is sized by the whole graph, not by the nodes reached, since it is indexed by
    // position in `graph.nodes`. The minimum of 2 avoids a zero-length array, which GLSL does not
    // allow.
    f << "#version 450 core\n"
      << "layout(location = 0) out vec4 fragColor;\n"
      << "uniform ivec2 u_size;\n"
      << "uniform float u_params[" << std::max<std::size_t>(2, 2 * graph.nodes.size()) << "];\n";
    // Runs ahead of the function bodies because the samplers must be declared before them. Nodes
    // that share an input share a sampler: uids 7, 9, 7 give `u_image0` for 7 and `u_image1` for
    // 9.
    for (const int k : order) {
        const Node& n = graph.nodes[std::size_t(k)];
        if (n.kind == Node::ImageInput
            && std::find(program.imageUids.begin(), program.imageUids.end(), n.imageInputUid)
                == program.imageUids.end())
            program.imageUids.push_back(n.imageInputUid);
    }
    for (std::size_t i = 0; i < program.imageUids.size(); ++i)
        f << "uniform sampler2D u_image" << i << ";\n";
    // `noiseHash` repeats the C++ function of that name; GLSL `uint` wraps modulo 2^32 just as
    // `std::uint32_t` does, so both give the same bits.
    f << "vec2 unitOf(ivec2 p) { return (vec2(p) + 0.5) / vec2(u_size); }\n"
      << "float clamp01(float x) { return clamp(x, 0.0, 1.0); }\n"
      << "uint noiseHash(uint x, uint y, uint seed)\n"
      << "{\n"
      << "    uint h = (x * 0x8DA6B343u) ^ (y * 0xD8163841u) ^ (seed * 0xCB1AB31Fu);\n"
      << "    h ^= h >> 16; h *= 0x7FEB352Du; h ^= h >> 15; h *= 0x846CA68Bu; h ^= h >> 16;\n"
      << "    return h;\n"
      << "}\n";

    for (const int k : order) {
        const Node& n = graph.nodes[std::size_t(k)];
        // A node without a source gets the name "node-1" here, which the kinds that have no source
        // never write out.
        const std::string a = "node" + std::to_string(n.sourceA), b = "node" + std::to_string(n.sourceB);
        const std::string p0 = "u_params[" + std::to_string(2 * k) + "]",
                          p1 = "u_params[" + std::to_string(2 * k + 1) + "]";
        // The pixel is an argument rather than read from `gl_FragCoord`, so that a normal node can
        // ask its source for neighbouring pixels.
        f << "vec4 node" << k << "(ivec2 p)\n{\n    vec2 uv = unitOf(p);\n";
        switch (n.kind) {
        case Node::Uniform:
            f << "    return " << vec4Of(n.colourA) << ";\n";
            break;
        case Node::Gradient:
            f << "    vec4 c0 = " << vec4Of(n.colourA) << ", c1 = " << vec4Of(n.colourB) << ";\n"
              << "    return c0 + (c1 - c0) * uv.x;\n";
            break;
        case Node::Shape:
            f << "    float h = clamp01(" << p0 << ");\n"
              << "    float r = 2.0 * sqrt((uv.x - 0.5) * (uv.x - 0.5) + (uv.y - 0.5) * (uv.y - 0.5));\n"
              << "    float s = r <= h ? 1.0 : (r >= 1.0 ? 0.0 : (1.0 - r) / (1.0 - h));\n"
              << "    return vec4(s, s, s, 1.0);\n";
            break;
        case Node::Noise:
            f << "    float s = float(double(noiseHash(uint(p.x), uint(p.y), " << n.seed << "u)) / 4294967295.0lf);\n"
              << "    return vec4(s, s, s, 1.0);\n";
            break;
        case Node::Levels:
            f << "    vec4 c = " << a << "(p);\n"
              << "    float low = " << p0 << ", high = " << p1 << ";\n"
              << "    for (int i = 0; i < 3; ++i)\n"
              << "        c[i] = high > low ? clamp01((c[i] - low) / (high - low)) : (c[i] >= high ? 1.0 : 0.0);\n"
              << "    return c;\n";
            break;
        case Node::Blend:
            f << "    vec4 a = " << a << "(p), b = " << b << "(p);\n"
              << "    return a + (b - a) * clamp01(" << p0 << ");\n";
            break;
        case Node::NormalFromHeight:
            f << "    ivec2 last = u_size - 1;\n"
              << "    float strength = " << p0 << ";\n"
              << "    float dx = (" << a << "(clamp(p + ivec2(1, 0), ivec2(0), last)).x - " << a
              << "(clamp(p - ivec2(1, 0), ivec2(0), last)).x) * 0.5 * strength;\n"
              << "    float dy = (" << a << "(clamp(p + ivec2(0, 1), ivec2(0), last)).x - " << a
              << "(clamp(p - ivec2(0, 1), ivec2(0), last)).x) * 0.5 * strength;\n"
              << "    float len = sqrt(dx * dx + dy * dy + 1.0);\n"
              << "    return vec4(-dx / len * 0.5 + 0.5, -dy / len * 0.5 + 0.5, 1.0 / len * 0.5 + 0.5, 1.0);\n";
            break;
        case Node::ImageInput: {
            // The search succeeds because the first loop over `order` has already listed this uid;
            // its position is the N of `u_imageN`.
            const std::size_t unit
                = std::size_t(std::find(program.imageUids.begin(), program.imageUids.end(), n.imageInputUid)
                    - program.imageUids.begin());
            // `texelFetch` takes an exact texel, so the sampler's filter and wrap settings have no
            // effect. The early return comes before any use of `size`.
            f << "    ivec2 size = textureSize(u_image" << unit << ", 0);\n"
              << "    if (" << p1 << " < 0.0) // no image\n"
              << "        return vec4(0.0);\n"
              << "    ivec2 at = clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - 1);\n"
              << "    return texelFetch(u_image" << unit << ", at, 0);\n";
            break;
        }
        }
        f << "}\n";
    }
    f << "void main()\n{\n    fragColor = node" << node << "(ivec2(gl_FragCoord.xy));\n}\n";
    program.fragment = f.str();
    return program;
}

} // namespace TavrelEngine
