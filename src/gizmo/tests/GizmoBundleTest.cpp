// The gizmo bundle as Qt sees it (27 files, zlib for the meshes only, registration that can be repeated), its
// meshes as assimp's own command-line reader sees them (the bounds of the dimensions they were modelled to),
// and its programs as the reference GLSL compiler sees them after the loader's substitutions.

#include "GizmoTestSupport.h"
#include "oglutils/src/ShaderDescription.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QResource>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// Lists the files below the bundle's root, including those in subfolders such as cursors. Sorting
// gives failure messages a stable order.
QStringList bundleFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/gizmo"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

TEST(GizmoBundle, HoldsTwentySevenFilesWithOnlyTheMeshesCompressed)
{
    registerGizmoResources();
    const QStringList files = bundleFiles();
    // An assertion and not an expectation, because the counts below mean little for a wrong set of
    // files. The message lists what was found.
    ASSERT_EQ(files.size(), 27) << files.join(QLatin1Char(' ')).toStdString();
    int meshes = 0;
    for (const QString& path : files) {
        const QResource resource(path);
        const bool mesh = path.endsWith(QLatin1String(".obj"));
        meshes += mesh ? 1 : 0;
        // Checked in both directions: a mesh stored plain fails, and so does a shader or cursor
        // stored compressed.
        EXPECT_EQ(resource.compressionAlgorithm(), mesh ? QResource::ZlibCompression : QResource::NoCompression)
            << path.toStdString();
    }
    // Fifteen of the 27 files are meshes, which leaves twelve that must be uncompressed.
    EXPECT_EQ(meshes, 15);
    for (const char* name : { ":/gizmo/cursors/translate.svg", ":/gizmo/cursors/rotate.svg",
             ":/gizmo/cursors/scale.svg", ":/gizmo/meshcontour.geom.glsl", ":/gizmo/rectangle.frag.glsl" })
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(name))) << name;
}

// The order of the steps matters, as each one starts from the state the last one left. The probe
// file shows whether the bundle is really there, apart from what the calls return.
TEST(GizmoBundle, RegistersOnceHoweverOftenItIsAskedAndUnregistersOnDemand)
{
    const QString probe = QStringLiteral(":/gizmo/meshfill.vert.glsl");
    EXPECT_TRUE(QFile::exists(probe)) << "registered when the program was loaded";
    // Asked twice on purpose: the single removal below then shows that repeated registration does
    // not pile up.
    EXPECT_EQ(registerGizmoResources(), 1);
    EXPECT_EQ(registerGizmoResources(), 1);
    EXPECT_EQ(unregisterGizmoResources(), 1);
    EXPECT_FALSE(QFile::exists(probe)) << "one unregistration removes a tree registered twice";
    // Removing a bundle that is already gone also returns 1.
    EXPECT_EQ(unregisterGizmoResources(), 1);
    // Puts the bundle back, since other tests in the same process may read from it.
    EXPECT_EQ(registerGizmoResources(), 1);
    EXPECT_TRUE(QFile::exists(probe));
}

// One row of the table below: a mesh file and the opposite corners of its bounding box.
struct ExpectedBounds
{
    const char* file;
    Eigen::Vector3f min;
    Eigen::Vector3f max;
};

TEST(GizmoBundle, MeshBoundsReadByAssimpMatchTheModelledDimensions)
{
    // The tool is optional on a machine, so its absence skips the test and does not fail it.
    if (!QFile::exists(QStringLiteral("/usr/bin/assimp")))
        GTEST_SKIP() << "assimp-utils not installed";
    registerGizmoResources();
    using V = Eigen::Vector3f;
    // Handles lie along y from the origin: the translate arrow is 0.5 long with radius 0.022. Its
    // collision shape has the same length but radius 0.03, so it can be hit slightly beside what
    // is drawn. A change to a mesh's dimensions needs its row changed too.
    const ExpectedBounds table[] = {
        { "gizmo_axis_translate.obj", V(-0.022f, 0.f, -0.022f), V(0.022f, 0.5f, 0.022f) },
        { "gizmo_axis_scale.obj", V(-0.027f, 0.f, -0.027f), V(0.027f, 0.496f, 0.027f) },
        { "gizmo_axis_collision.obj", V(-0.03f, 0.f, -0.03f), V(0.03f, 0.5f, 0.03f) },
        { "gizmo_axis_rotate_quarter.obj", V(-0.005f, -0.005f, -0.005f), V(0.505f, 0.005f, 0.505f) },
        { "gizmo_axis_rotate_collision.obj", V(-0.533f, -0.029f, -0.533f), V(0.533f, 0.029f, 0.533f) },
        { "gizmo_double_axis_LX.obj", V(0.003f, -0.0035f, 0.1865f), V(0.191f, 0.0035f, 0.1935f) },
        { "gizmo_double_axis_LY.obj", V(0.1865f, -0.0035f, 0.003f), V(0.1935f, 0.0035f, 0.191f) },
        { "gizmo_double_axis_collision.obj", V(0.03125f, -0.01015f, 0.03125f), V(0.21875f, 0.01015f, 0.21875f) },
        { "gizmo_axis_center.obj", V(-0.0625f, -0.0625f, -0.0625f), V(0.0625f, 0.0625f, 0.0625f) },
        { "gizmo_axis_symmetry.obj", V(-0.0625f, -0.0625f, -0.3125f), V(0.0625f, 0.0625f, 0.3125f) },
        { "gizmo_axis_symmetry_collision.obj", V(-0.069f, -0.069f, -0.3125f), V(0.069f, 0.069f, 0.3125f) },
        { "gizmo_projection_surface.obj", V(-0.125f, -0.002f, -0.125f), V(0.125f, 0.002f, 0.125f) },
        { "gizmo_projection_surface_collision.obj", V(-0.1625f, -0.02f, -0.1625f), V(0.1625f, 0.02f, 0.1625f) },
        { "gizmo_camera_rotate.obj", V(-0.62f, -0.62f, -0.005f), V(0.62f, 0.62f, 0.005f) },
        { "gizmo_camera_rotate_collision.obj", V(-0.645f, -0.645f, -0.015f), V(0.645f, 0.645f, 0.015f) },
    };
    const QDir dir(testTempDir());
    // The first group tells which corner a line describes, and the other three are its x, y and z.
    const QRegularExpression point(
        QStringLiteral("(Minimum|Maximum) point\\s*\\(([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)\\)"));
    for (const ExpectedBounds& row : table) {
        SCOPED_TRACE(row.file);
        QFile source(QStringLiteral(":/gizmo/") + QLatin1String(row.file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // The reader is a separate process and cannot open Qt resources, so each mesh is first
        // copied to a real file.
        const QString path = dir.filePath(QLatin1String(row.file));
        QFile copy(path);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(source.readAll());
        // Closing writes out buffered data before the other process reads the file.
        copy.close();
        QProcess assimp;
        assimp.start(QStringLiteral("/usr/bin/assimp"), { QStringLiteral("info"), path });
        ASSERT_TRUE(assimp.waitForFinished(60000));
        const QString out = QString::fromUtf8(assimp.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QLatin1String("| triangle]"))) << "triangles only";
        Eigen::Vector3f found[2];
        int seen = 0;
        for (auto it = point.globalMatch(out); it.hasNext();) {
            const auto match = it.next();
            // Minimum goes to entry 0 and Maximum to entry 1, whichever is printed first.
            const int which = match.captured(1) == QLatin1String("Minimum") ? 0 : 1;
            found[which] = V(match.captured(2).toFloat(), match.captured(3).toFloat(), match.captured(4).toFloat());
            ++seen;
        }
        // The found corners have no defined value until they are read from the output, so the test
        // stops here unless two lines matched.
        ASSERT_EQ(seen, 2) << out.toStdString();
        // Polygonal circles reach their radius at their vertices only: a few thousandths of slack.
        EXPECT_LT((found[0] - row.min).cwiseAbs().maxCoeff(), 6e-3f) << found[0].transpose();
        // The largest deviation of the three coordinates counts: a radius of 0.027 may read as
        // 0.022 but not as 0.020.
        EXPECT_LT((found[1] - row.max).cwiseAbs().maxCoeff(), 6e-3f) << found[1].transpose();
    }
}

// Runs the sources the loader produces, and not the raw bundle files, through an external
// compiler. This checks them independently of the graphics driver in use.
TEST(GizmoBundle, EveryProgramCompilesWithTheReferenceCompilerAfterSubstitution)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/glslangValidator")))
        GTEST_SKIP() << "glslangValidator not installed";
    GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    ASSERT_TRUE(OglUtils::initializeGl());
    registerGizmoResources();
    const QDir dir(testTempDir());
    // Indexed by shader stage, so the order must match the loader's. The names are also the file
    // extensions by which glslangValidator recognises a stage.
    const char* const suffixes[OGLHelpers::shaderStageCount] = { "vert", "tesc", "tese", "geom", "frag" };
    for (const char* name : { "meshfill", "meshcontour", "meshwhite", "rectangle" }) {
        SCOPED_TRACE(name);
        // Only meshcontour has a geometry stage, so it is loaded with three stages and the others
        // with two.
        const bool geometry = QLatin1String(name) == QLatin1String("meshcontour");
        const OGLHelpers::ShaderStageMask mask
            = geometry ? OGLHelpers::vertexGeometryFragmentStages() : OGLHelpers::vertexFragmentStages();
        const OGLHelpers::ShaderDefines defines;
        OGLHelpers::ShaderDescriptions descriptions;
        ASSERT_TRUE(OGLHelpers::loadShaderDescriptions(
            QUrl(QStringLiteral("qt:///gizmo/") + QLatin1String(name)), &defines, descriptions, &mask));
        QStringList paths;
        for (int stage = 0; stage < OGLHelpers::shaderStageCount; ++stage) {
            if (!OGLHelpers::isStageRequested(mask, stage))
                continue;
            // An empty source would otherwise be written out and reported as a compiler error,
            // which hides that loading was at fault.
            ASSERT_FALSE(descriptions[size_t(stage)].source.isEmpty()) << suffixes[stage];
            const QString path
                = dir.filePath(QStringLiteral("%1.%2").arg(QLatin1String(name), QLatin1String(suffixes[stage])));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(descriptions[size_t(stage)].source.toUtf8());
            paths << path;
        }
        // Guards against a stage being left out, in which case the compiler would be given an
        // incomplete program.
        EXPECT_EQ(paths.size(), geometry ? 3 : 2);
        QProcess validator;
        // The -l option links the files into one program, so stages whose inputs and outputs do
        // not fit together fail as well as plain syntax errors.
        validator.start(QStringLiteral("/usr/bin/glslangValidator"), QStringList { QStringLiteral("-l") } + paths);
        ASSERT_TRUE(validator.waitForFinished(60000));
        EXPECT_EQ(validator.exitCode(), 0) << validator.readAllStandardOutput().toStdString();
    }
}

} // namespace
} // namespace Qvx
