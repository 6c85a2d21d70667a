/*
 * Owns the corner and triangle arrays, describes them to a mesh interface and builds a model from
 * that, all in the constructor; the build's result stays in built for the test to check.
 */
#pragma once

#include "engines/collision/src/MeshInterface.h"
#include "engines/collision/src/Model.h"

#include <utility>
#include <vector>

// A model made in place over the given corners and triangles.
struct ModelFixture
{
    ModelFixture(std::vector<Opcode::Point> points, std::vector<Opcode::IndexedTriangle> faces,
        bool keepOriginal = true, bool flat = false)
        : vertices(std::move(points))
        , triangles(std::move(faces))
    {
        mesh.setTriangleCount(std::uint32_t(triangles.size()));
        mesh.setVertexCount(std::uint32_t(vertices.size()));
        // These point into this object's own vectors, so resizing or replacing either one calls
        // for new counts, new pointers and another build.
        mesh.setPointers(triangles.data(), vertices.data());
        Opcode::ModelCreate create;
        create.meshInterface = &mesh;
        create.keepOriginal = keepOriginal;
        create.flat = flat;
        built = model.build(create);
    }
    std::vector<Opcode::Point> vertices;
    std::vector<Opcode::IndexedTriangle> triangles;
    Opcode::MeshInterface mesh;
    Opcode::Model model;
    bool built = false;
};
