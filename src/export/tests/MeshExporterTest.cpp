#include "export/src/MeshExporter.h"

#include "LogCapture.h"
#include "archive/src/FileSystemArchive.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVector3D>
#include <algorithm>
#include <assimp/scene.h>
#include <gtest/gtest.h>

using namespace Qvx;

namespace {

// The mesh tool's answer to `arguments`, its progress lines left out.
QStringList assimpTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("assimp"), arguments);
    EXPECT_TRUE(process.waitForFinished(20000));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
        if (!line.trimmed().isEmpty() && !line.endsWith('%'))
            lines << line.trimmed();
    return lines;
}

// "Minimum point" and "Maximum point" of `assimp info`.
std::pair<QVector3D, QVector3D> boundsOf(const QString& file)
{
    std::pair<QVector3D, QVector3D> bounds;
    const QRegularExpression point(R"(^(Minimum|Maximum) point\s+\(([-\d.e]+) ([-\d.e]+) ([-\d.e]+)\))");
    for (const QString& line : assimpTool({ "info", file })) {
        const QRegularExpressionMatch m = point.match(line);
        if (!m.hasMatch())
            continue;
        const QVector3D p(m.captured(2).toFloat(), m.captured(3).toFloat(), m.captured(4).toFloat());
        (m.captured(1) == "Minimum" ? bounds.first : bounds.second) = p;
    }
    return bounds;
}

void expectNear(const QVector3D& a, const QVector3D& b)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-4);
    EXPECT_NEAR(a.y(), b.y(), 1e-4);
    EXPECT_NEAR(a.z(), b.z(), 1e-4);
}

// A quad of two triangles from (1, 2, 3) to (3, 6, 7): the import centres it on the origin and scales it to
// radius 1, recording how.
constexpr const char* kQuad = "v 1 2 3\nv 3 2 3\nv 3 6 3\nv 1 6 7\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                              "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n";

struct MeshExporterTest : ::testing::Test
{
    MeshExporterTest()
        : log(QStringLiteral("Mesh Exporter"))
    {
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        EXPECT_TRUE(folder->mount());
        context = registry.createContext(QStringLiteral("meshes"), folder.get());
        QFile file(dir.filePath("quad.obj"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kQuad);
    }
    ~MeshExporterTest() override { K7AppState::instance()->setSceneUrl(QString()); }

    Owner<ResourceScene> openQuad()
    {
        Owner<ResourceScene> scene = ownResource(
            new ResourceScene(QStringLiteral("quad.obj"), QUrl::fromLocalFile(dir.filePath("quad.obj")), context));
        K7AppState::instance()->setSceneUrl(QStringLiteral("resource://meshes/quad.obj"));
        return scene;
    }

    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* context = nullptr;
    ExportTest::LogCapture log;
    MeshExporter exporter;
};

} // namespace

TEST_F(MeshExporterTest, TheFourFormatsInTheLibrarysOrder)
{
    // The library's own tool lists its formats; the exporter keeps the four it offers, in that order.
    const QStringList offered { "obj", "collada", "ply", "gltf2" };
    QStringList expected;
    for (const QString& id : assimpTool({ "listexport" }))
        if (offered.contains(id)) {
            const QStringList info = assimpTool({ "exportinfo", id });
            ASSERT_EQ(info.size(), 3);
            expected << QStringLiteral("%1 (*.%2)").arg(info[2], info[1]);
        }
    ASSERT_EQ(expected.size(), 4);
    EXPECT_EQ(exporter.fileFilters(), expected.join(";;"));
    EXPECT_EQ(exporter.defaultFormat().id, "obj");
    EXPECT_EQ(exporter.defaultFormat().extensions(), QStringList { "obj" });

    // The proposed name follows the filter, else the default; no project is open.
    EXPECT_EQ(exporter.defaultFileName(expected[0]), "Untitled." + exporter.formats()[0].extension);
    EXPECT_EQ(exporter.defaultFileName("Old description (*.dae)"), "Untitled.obj");
}

TEST_F(MeshExporterTest, EachCheckHasItsMessage)
{
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct
    {
        const char* what;
        bool withScene;
        const char* sceneUrl;
        QString path;
        QString message;
    } cases[] = {
        { "no suffix", true, nullptr, dir.filePath("mesh"),
            "Invalid URL parameter: it must contain an extension to define the mesh output format." },
        { "unknown format", true, nullptr, dir.filePath("mesh.fbx"), "Couldn't find an exporter for fbx format." },
        { "no scene", false, nullptr, dir.filePath("mesh.DAE"), "Couldn't find the scene." },
        { "no such resource", false, "resource://meshes/absent.obj", dir.filePath("mesh.ply"),
            "Couldn't find the scene resource." },
        { "folder below a file", true, nullptr, dir.filePath("blocker/out/mesh.obj"),
            QStringLiteral("Can't create '%1' directory.").arg(dir.filePath("blocker/out")) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Owner<ResourceScene> scene;
        if (c.withScene)
            scene = openQuad();
        K7AppState::instance()->setSceneUrl(c.sceneUrl ? QString(c.sceneUrl)
                : c.withScene                          ? K7AppState::instance()->sceneUrl()
                                                       : QString());
        EXPECT_EQ(exporter.exportToFile(c.path), c.message);
        EXPECT_FALSE(QFile::exists(c.path));
    }
    EXPECT_TRUE(log.messages(LogSeverity::Warning).isEmpty()); // only the library's failures are logged
}

TEST_F(MeshExporterTest, TheFileHasTheMeshsPlaceAndSizeFromBeforeTheImport)
{
    Owner<ResourceScene> scene = openQuad();
    aiMatrix4x4 rootBefore;
    {
        const ResourceLockGuard lock(ResourceLockGuard::Read, scene.get());
        ASSERT_TRUE(scene->scene());
        rootBefore = scene->scene()->mRootNode->mTransformation;
        const aiVector3D v = scene->scene()->mMeshes[0]->mVertices[0];
        EXPECT_LT(std::abs(v.x) + std::abs(v.y) + std::abs(v.z), 3.0f); // normalised by the import
    }
    for (const QString name : { "out/quad.obj", "out/quad.dae", "out/quad.ply", "out/quad.gltf" }) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        ASSERT_EQ(exporter.exportToFile(path), QString());
        const auto [low, high] = boundsOf(path);
        expectNear(low, QVector3D(1, 2, 3));
        expectNear(high, QVector3D(3, 6, 7));
    }
    // The shared scene is left as it was.
    const ResourceLockGuard lock(ResourceLockGuard::Read, scene.get());
    EXPECT_TRUE(scene->scene()->mRootNode->mTransformation.Equal(rootBefore));
}

TEST_F(MeshExporterTest, WithoutPlacementDataTheMeshIsWrittenAsHeld)
{
    Owner<ResourceScene> scene = openQuad();
    QVector3D low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    {
        const ResourceLockGuard lock(ResourceLockGuard::Read, scene.get());
        ASSERT_TRUE(scene->scene());
        ASSERT_TRUE(scene->scene()->mRootNode->mTransformation.IsIdentity());
        const aiMesh* mesh = scene->scene()->mMeshes[0];
        for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
            const QVector3D v(mesh->mVertices[i].x, mesh->mVertices[i].y, mesh->mVertices[i].z);
            low = QVector3D(std::min(low.x(), v.x()), std::min(low.y(), v.y()), std::min(low.z(), v.z()));
            high = QVector3D(std::max(high.x(), v.x()), std::max(high.y(), v.y()), std::max(high.z(), v.z()));
        }
    }
    scene->setMetaData(SceneKeys::preNormalizationRadius(), QVariant());
    scene->setMetaData(SceneKeys::preNormalizationCenter(), QVariant());
    const QString path = dir.filePath("held.obj");
    ASSERT_EQ(exporter.exportToFile(path), QString());
    // Radius 1 and centre 0: the vertices as the scene holds them.
    const auto [writtenLow, writtenHigh] = boundsOf(path);
    expectNear(writtenLow, low);
    expectNear(writtenHigh, high);
    EXPECT_GT((high - low).length(), 0.1f);
}

TEST_F(MeshExporterTest, ALibraryFailureIsLoggedAndReturned)
{
    Owner<ResourceScene> scene = openQuad();
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.dae")); // a folder where the file should go
    const QString message = exporter.exportToFile(dir.filePath("taken.dae"));
    EXPECT_TRUE(message.startsWith("Failed to export collada mesh file. ")) << message.toStdString();
    EXPECT_EQ(log.messages(LogSeverity::Warning), QStringList { message });
}

TEST_F(MeshExporterTest, TheMenuEntryFollowsTheScene)
{
    K7AppState::instance()->setSceneUrl(QString());
    MeshExportPlugin plugin;
    EXPECT_EQ(plugin.action()->text(), "Export Mesh...");
    EXPECT_FALSE(plugin.action()->isEnabled());
    K7AppState::instance()->setSceneUrl(QStringLiteral("resource://meshes/quad.obj"));
    EXPECT_TRUE(plugin.action()->isEnabled());
    K7AppState::instance()->setSceneUrl(QString());
    EXPECT_FALSE(plugin.action()->isEnabled());
    EXPECT_EQ(plugin.action()->parent(), &plugin);
}

TEST_F(MeshExporterTest, TheMenuEntryJoinsTheFileMenu)
{
    auto gui = std::make_unique<K7GuiApplication_>();
    QMenu* file = gui->menu(K7GuiApplication_::FILE_MENU);
    ASSERT_NE(file, nullptr);
    {
        MeshExportPlugin plugin;
        EXPECT_TRUE(file->actions().contains(plugin.action()));
    }
    for (const QAction* action : file->actions())
        EXPECT_NE(action->text(), "Export Mesh..."); // gone with the plug-in
}
