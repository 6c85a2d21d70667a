#pragma once

#include "resources/src/importer/PostProcessThreadHandler.h"

#include <QVector>
#include <assimp/scene.h>
#include <cstdint>

namespace Qvx {

// Our own triangulation step, so that the source polygons stay known (stock Assimp keeps no polygon
// boundaries): every face of more than three corners becomes n - 2 triangles by ear clipping in the
// polygon's own plane (a fan when no ear is found, as for degenerate polygons). `starts` receives, per mesh
// and per resulting face, 1 on the first triangle of each source polygon and 0 on the others.
// With `threads`, one job per mesh on its pool.
void triangulatePolygons(
    aiScene* scene, QVector<QVector<uint8_t>>& starts, PostProcessThreadHandler* threads = nullptr);
void triangulateMesh(aiMesh* mesh, QVector<uint8_t>& starts);

// Every face starts its own polygon (scenes read back from a cache).
QVector<QVector<uint8_t>> everyFaceStartsAPolygon(const aiScene* scene);

} // namespace Qvx
