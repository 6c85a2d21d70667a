/*
 * Bakes a UV sphere under a non-uniform transform and has a Python script judge the result. The
 * mesh arrays, the matrix and the baked texels go to it as one JSON case through
 * expectOracleAgrees. The test skips when the manager lists no bakers.
 */
#include "baking/src/AttributeSlot.h"
#include "baking/src/BakeUtilities.h"
#include "baking/src/GLMapBakerManager.h"
#include "baking/src/NormalWSMapBaker.h"
#include "baking/src/Scene.h"
#include "baking/tests/support/FakeBakingContext.h"
#include "baking/tests/support/Oracle.h"
#include "baking/tests/support/SphereMesh.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

TEST(NormalWSMapBaker, UvSphereMatchesNumpysInterpolatedNormals)
{
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    if (manager.bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    // The callbacks below each hold this pointer, so the arrays outlive the mesh whichever is
    // released last.
    const std::shared_ptr<UvSphere> sphere = uvSphere(16, 8);
    SceneMesh mesh(std::uint32_t(sphere->positions.size() / 3), "sphere");
    mesh.setAttribute(Position, sphere->positions.data(), 3, [sphere] {});
    mesh.setAttribute(Normal, sphere->normals.data(), 3, [sphere] {});
    mesh.setAttribute(UV0, sphere->uvs.data(), 2, [sphere] {});
    mesh.setIndices(sphere->indices.data(), std::uint32_t(sphere->indices.size()), [sphere] {});
    mesh.setFlags(3);
    // Stretched and turned: the normals follow the inverse transpose.
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // A turn of 0.5 radians about z applied after a scale of (1, 2, 0.5). The scale is uneven, so
    // using the matrix itself on the normals would give other directions than its inverse
    // transpose.
    const std::array<float, 9> rowMajor { c, -2 * s, 0, s, 2 * c, 0, 0, 0, 0.5f };
    // setTransform takes columns, so the row-major entries are picked as 0, 3, 6 and so on. The
    // shift of 0.3 along x must not affect normals and is not sent to the script.
    mesh.setTransform({ rowMajor[0], rowMajor[3], rowMajor[6], 0, rowMajor[1], rowMajor[4], rowMajor[7], 0, rowMajor[2],
        rowMajor[5], rowMajor[8], 0, 0.3f, 0, 0, 1 });
    Scene scene;
    scene.addMesh(mesh);

    FakeBakingContext context;
    NormalWSMapBaker baker;
    baker.initProperties();
    const QSharedPointer<BakerProperties> bag = baker.properties();
    bag->setValue("AbstractMapBaker.OutputSize", QSize(7, 7));
    bag->setValue("AbstractMapBaker.DilationWidth", 0);
    bag->setValue("AbstractMapBaker.ApplyDiffusion", false);
    ASSERT_TRUE(manager.bakeLowPoly(&context, &baker, &scene));
    const SurfacePtr result = baker.result();
    ASSERT_TRUE(result && result->size() == QSize(128, 128));

    // Splits a flat array into rows of stride numbers. The array's size must be a multiple of
    // stride, or the inner loop would read past its end.
    auto rows = [](const std::vector<float>& values, int stride) {
        QJsonArray out;
        for (std::size_t i = 0; i < values.size(); i += std::size_t(stride)) {
            QJsonArray row;
            for (int k = 0; k < stride; ++k)
                row << double(values[i + std::size_t(k)]);
            out << row;
        }
        return out;
    };
    QJsonArray triangles;
    for (std::size_t i = 0; i < sphere->indices.size(); i += 3)
        triangles << QJsonArray { int(sphere->indices[i]), int(sphere->indices[i + 1]), int(sphere->indices[i + 2]) };
    QJsonArray matrix, texels;
    for (float m : rowMajor)
        matrix << double(m);
    // Sends 128 * 128 * 4 = 65536 numbers, first row first. A double holds a float exactly, so
    // nothing is rounded here.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 4 * 128; ++x)
            texels << double(reinterpret_cast<const float*>(result->row(y))[x]);
    expectOracleAgrees("nmws_oracle.py",
        { QJsonObject { { "name", "stretched UV sphere" }, { "uvs", rows(sphere->uvs, 2) },
            { "normals", rows(sphere->normals, 3) }, { "triangles", triangles }, { "matrix", matrix }, { "size", 128 },
            { "texels", texels } } });
}

} // namespace
} // namespace Qvx::test
