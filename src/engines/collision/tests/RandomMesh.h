/*
 * Builds a random test mesh and its collision model in the constructor. One seeded generator
 * drives the loop that appends triangles, and the corners they need, until the requested count is
 * reached. The finished arrays then go to the mesh interface, and the model is built from that
 * interface. A count of zero skips the loop and builds from an empty mesh.
 */
#pragma once

#include "engines/collision/src/MeshInterface.h"
#include "engines/collision/src/Model.h"

#include <memory>
#include <random>
#include <vector>

// A random triangle soup with the cases trees get wrong: degenerate triangles (a repeated corner, collinear
// corners), exact and shifted overlaps, and pairs sharing an edge. Flat meshes have z = 0 everywhere.
struct RandomMesh
{
    RandomMesh(std::uint32_t triangleCount, bool flat, std::uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> position(-10.f, 10.f);
        std::uniform_real_distribution<float> offset(-0.6f, 0.6f);
        std::uniform_int_distribution<int> kind(0, 9);
        // Flattening happens after the numbers are drawn, so a flat and a non-flat mesh with the
        // same seed share x, y and indices.
        auto z = [&](float value) { return flat ? 0.f : value; };
        auto addVertex = [&](float x, float y, float zz) {
            vertices.push_back(Opcode::Point { x, y, z(zz) });
            return std::uint32_t(vertices.size() - 1);
        };
        while (triangles.size() < triangleCount) {
            // Kinds 2 and 3 pick an earlier triangle, and with none `size() - 1` would wrap
            // around, so the first is forced to kind 9, the plain case.
            const int k = triangles.empty() ? 9 : kind(random);
            if (k == 0) { // a repeated corner
                const std::uint32_t a = addVertex(position(random), position(random), position(random));
                const std::uint32_t b = addVertex(position(random), position(random), position(random));
                triangles.push_back({ { a, b, a } });
            } else if (k == 1) { // collinear corners
                const float x = position(random), y = position(random), w = position(random);
                const std::uint32_t a = addVertex(x, y, w);
                // The third corner lies at twice this step, (2, 4, 1) against (1, 2, 0.5), so the
                // area is zero up to rounding.
                const std::uint32_t b = addVertex(x + 1.f, y + 2.f, w + 0.5f);
                const std::uint32_t c = addVertex(x + 2.f, y + 4.f, w + 1.f);
                triangles.push_back({ { a, b, c } });
            } else if (k == 2) { // the same triangle again
                triangles.push_back(
                    triangles[std::uniform_int_distribution<std::size_t>(0, triangles.size() - 1)(random)]);
            } else if (k == 3) { // sharing an edge with an earlier one
                const Opcode::IndexedTriangle& t
                    = triangles[std::uniform_int_distribution<std::size_t>(0, triangles.size() - 1)(random)];
                // This reference is read only for the arguments of `addVertex`, before its
                // push_back can reallocate `vertices`.
                const Opcode::Point& p = vertices[t.v[0]];
                const std::uint32_t c
                    = addVertex(p.x + offset(random) * 3, p.y + offset(random) * 3, p.z + offset(random));
                triangles.push_back({ { t.v[1], t.v[2], c } });
            } else { // a small random triangle, overlapping its neighbours now and then
                const float x = position(random), y = position(random), w = position(random);
                const std::uint32_t a = addVertex(x, y, w);
                const std::uint32_t b = addVertex(x + offset(random), y + offset(random), w + offset(random));
                const std::uint32_t c = addVertex(x + offset(random), y + offset(random), w + offset(random));
                triangles.push_back({ { a, b, c } });
            }
        }
        // The raw pointers are taken only after the loop, because growing either vector could move
        // its storage.
        mesh.setTriangleCount(std::uint32_t(triangles.size()));
        mesh.setVertexCount(std::uint32_t(vertices.size()));
        mesh.setPointers(triangles.data(), vertices.data());
        Opcode::ModelCreate create;
        create.meshInterface = &mesh;
        create.flat = flat;
        built = model.build(create);
    }
    // The mesh was given pointers into this object's own vectors, which a memberwise copy would
    // not redirect.
    RandomMesh(const RandomMesh&) = delete;

    std::vector<Opcode::Point> vertices;
    std::vector<Opcode::IndexedTriangle> triangles;
    Opcode::MeshInterface mesh;
    Opcode::Model model;
    bool built = false;
};
