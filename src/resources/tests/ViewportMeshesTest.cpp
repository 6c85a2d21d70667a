/*
 * Writes a small OBJ file, loads it as a scene and checks the GPU buffers built from it for each
 * material. Triangle index counts are compared with the source polygons, and the wireframe is read
 * back from the GPU to prove that it follows polygon sides and not triangulation diagonals. The GL
 * context has to exist before the buffers are built, and the scene stays read-locked while its
 * meshes are examined.
 */
#include "resources/src/ViewportMeshes.h"

#include "ResourceTestSupport.h"
#include "archive/src/FileSystemArchive.h"
#include "oglutils/src/OglInclude.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/importer/ScenePreparation.h"
#include "testsupport/src/GlTestContext.h"

#include <QFile>
#include <QTemporaryDir>
#include <assimp/scene.h>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace Qvx::ResourcesTest {
namespace {

// Two quads sharing the side x = 1 (material Left), and a lone triangle (material Right).
const char* kTwoQuadsObj = R"(mtllib none.mtl
v 0 0 0
v 1 0 0
v 2 0 0
v 0 1 0
v 1 1 0
v 2 1 0
v 5 0 0
v 6 0 0
v 5 1 0
vt 0 0
vt 0.5 0
vt 1 0
vt 0 1
vt 0.5 1
vt 1 1
vt 0 0
vt 1 0
vt 0 1
usemtl Left
f 1/1 2/2 5/5 4/4
f 2/2 3/3 6/6 5/5
usemtl Right
f 7/7 8/8 9/9
)";

// Needs a current GL context. The count is in indices, not bytes, and the element buffer binding
// is left at 0.
std::vector<uint32_t> readIndices(GLuint buffer, uint32_t count)
{
    std::vector<uint32_t> values(count);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(uint32_t)), values.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return values;
}

TEST(ViewportMeshes, BuffersPerMaterialWithTheSourcePolygonWireframe)
{
    // Declared first so that it is destroyed last, after the mesh groups that hold GL buffers.
    GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    QTemporaryDir dir;
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    QFile file(dir.filePath(QStringLiteral("quads.obj")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kTwoQuadsObj);
    // Closing flushes the text to disk before the scene reads the file.
    file.close();
    RegistryScope scope;
    Owner<ResourceScene> scene = ownScene(QStringLiteral("quads"), QUrl::fromLocalFile(file.fileName()));
    // Held to the end of the test, because the loop below keeps reading the scene's meshes and
    // materials.
    ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
    ASSERT_NE(scene->scene(), nullptr);

    const std::vector<ViewportMaterialMeshes> groups = buildViewportMeshes(*scene.get());
    ASSERT_EQ(groups.size(), 2u);
    const QMap<uint64_t, QString> names = scene->materialNames();
    for (const ViewportMaterialMeshes& group : groups) {
        ASSERT_TRUE(names.contains(group.uid));
        ASSERT_EQ(group.parts.size(), 1u);
        const ViewportMeshPart& part = group.parts[0];
        ASSERT_TRUE(part.gpuMesh);
        const bool quads = names.value(group.uid) == QLatin1String("Left");
        // Two quads give 2 * 2 triangles of 3 indices, so 12; the lone triangle gives 3.
        EXPECT_EQ(part.gpuMesh->mesh.indexCount(), quads ? 12u : 3u);
        ASSERT_TRUE(part.edges);
        // Read the wireframe back from the GPU and name each edge by its end positions.
        const std::vector<uint32_t> lines = readIndices(part.edges->indexBuffer(), part.edges->indexCount());
        const aiMesh* mesh = nullptr;
        // The line indices point into the vertices of the source mesh, so the mesh with this
        // group's material has to be found first.
        for (unsigned m = 0; m < scene->scene()->mNumMeshes; ++m) {
            if (ScenePreparation::materialUid(scene->scene()->mMaterials[scene->scene()->mMeshes[m]->mMaterialIndex])
                == group.uid)
                mesh = scene->scene()->mMeshes[m];
        }
        ASSERT_NE(mesh, nullptr);
        std::set<std::pair<int, int>> edges;
        for (size_t i = 0; i + 1 < lines.size(); i += 2) {
            // Positions are normalised; ranks along x and y identify the corners.
            const aiVector3D a = mesh->mVertices[lines[i]], b = mesh->mVertices[lines[i + 1]];
            // Packs a rounded corner into one number: (0.5, 0.25) gives 50 * 1000 + 25 = 50025.
            // Comparing positions instead of indices also matches corners stored as separate
            // vertices, and the min and max below make an edge's direction irrelevant.
            const int ka = int(std::lround(a.x * 100)) * 1000 + int(std::lround(a.y * 100));
            const int kb = int(std::lround(b.x * 100)) * 1000 + int(std::lround(b.y * 100));
            edges.insert({ std::min(ka, kb), std::max(ka, kb) });
        }
        EXPECT_EQ(edges.size(), quads ? 7u : 3u); // the shared side once, no diagonals
        // Two quads have 8 sides, one of them shared, so 7 lines of 2 indices. The set above would
        // hide a line drawn twice; this count does not.
        EXPECT_EQ(lines.size(), quads ? 14u : 6u);
        EXPECT_LT(part.bounds[0], part.bounds[3]);
    }
}

} // namespace
} // namespace Qvx::ResourcesTest
