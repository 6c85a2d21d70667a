/*
 * Turns generated mesh files into ray scenes for the baking tests. A Python script writes the
 * files, Assimp reads one into a baking scene, and the scene's meshes are then flattened into
 * shared arrays from which the ray scene is built. loadRayScene runs that whole chain, while the
 * other functions expose its intermediate results. Failure travels back as an empty string or a
 * null pointer.
 */
#include "baking/tests/support/BakeMeshes.h"

#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QProcess>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <cstdio>

namespace Qvx::test {

QString bakeMeshFolder()
{
    // The lambda initialises the static on the first call, so the script runs at most once per
    // process. A failure is remembered as well: later calls get the same empty string without
    // another attempt.
    static const QString folder = [] {
        const QString out = testTempDir() + "/bake-meshes";
        QProcess script;
        script.start("/usr/bin/python3", { QStringLiteral(LIMNEX_TEST_DATA_DIR "/make_bake_meshes.py"), out });
        if (!script.waitForFinished(60000) || script.exitCode() != 0) {
            std::fprintf(stderr, "make_bake_meshes.py failed: %s\n", script.readAllStandardError().constData());
            return QString();
        }
        return out;
    }();
    return folder;
}

std::shared_ptr<Baking::Scene> loadBakeScene(const QString& path)
{
    Assimp::Importer importer;
    // No post-processing that could reorder vertices or change the winding the fixture chose.
    const aiScene* imported = importer.ReadFile(path.toStdString(), aiProcess_Triangulate);
    if (!imported)
        return nullptr;
    auto scene = std::make_shared<Baking::Scene>();
    for (unsigned m = 0; m < imported->mNumMeshes; ++m) {
        const aiMesh* source = imported->mMeshes[m];
        scene->countSourceMesh();
        // The arrays are raw because each one is handed to the mesh together with a callback that
        // deletes it; nothing here may free them afterwards.
        auto* positions = new float[std::size_t(source->mNumVertices) * 3];
        for (unsigned i = 0; i < source->mNumVertices; ++i) {
            positions[3 * i] = source->mVertices[i].x;
            positions[3 * i + 1] = source->mVertices[i].y;
            positions[3 * i + 2] = source->mVertices[i].z;
        }
        auto* indices = new std::uint32_t[std::size_t(source->mNumFaces) * 3];
        // Reading exactly three indices per face relies on the triangulation requested above;
        // without it a quad would lose its fourth corner.
        for (unsigned f = 0; f < source->mNumFaces; ++f)
            for (unsigned k = 0; k < 3; ++k)
                indices[3 * f + k] = source->mFaces[f].mIndices[k];
        Baking::SceneMesh mesh(source->mNumVertices, source->mName.C_Str());
        mesh.setAttribute(Baking::Position, positions, 3, [positions] { delete[] positions; });
        mesh.setIndices(indices, source->mNumFaces * 3, [indices] { delete[] indices; });
        scene->addMesh(mesh);
    }
    return scene;
}

BakeGeometry gatherGeometry(const Baking::Scene& scene)
{
    BakeGeometry out;
    std::int32_t meshIndex = 0;
    for (const Baking::SceneMesh& mesh : scene.meshes()) {
        // Taken before this mesh's vertices are appended, so it is the offset of its index 0. If
        // the first mesh has 4 vertices, index 2 of the second becomes 6.
        const std::uint32_t base = out.vertexCount();
        const float* p = mesh.attributeData(Baking::Position);
        const int c = mesh.attributeComponents(Baking::Position);
        // The component count serves as the stride, and the added 1 keeps four floats per vertex,
        // which vertexCount() divides by.
        for (std::uint32_t i = 0; i < mesh.vertexCount(); ++i)
            out.vertices.insert(out.vertices.end(), { p[i * c], p[i * c + 1], p[i * c + 2], 1.f });
        for (std::uint32_t i = 0; i < mesh.indexCount(); ++i)
            out.triangles.push_back(base + mesh.indexData()[i]);
        // The index advances once per mesh, even for one without triangles, so an id stays the
        // mesh's position in scene.meshes().
        out.meshIds.insert(out.meshIds.end(), mesh.indexCount() / 3, meshIndex++);
    }
    return out;
}

std::unique_ptr<Baking::RayScene> loadRayScene(const QString& file)
{
    const std::shared_ptr<Baking::Scene> scene = loadBakeScene(bakeMeshFolder() + "/" + file);
    if (!scene) {
        std::fprintf(stderr, "%s cannot be read\n", qPrintable(file));
        return nullptr;
    }
    const BakeGeometry geometry = gatherGeometry(*scene);
    auto rays = std::make_unique<Baking::RayScene>(geometry.vertices.data(), geometry.vertexCount(),
        geometry.triangles.data(), geometry.triangleCount(), geometry.meshIds.data());
    if (!rays->isValid()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(rays->error()));
        return nullptr;
    }
    return rays;
}

} // namespace Qvx::test
