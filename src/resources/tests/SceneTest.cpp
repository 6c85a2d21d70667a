#include "ImageTestSupport.h"
#include "ResourceTestSupport.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/QtResourceArchive.h"
#include "resources/src/MeshBuffers.h"
#include "resources/src/MeshFace.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesModuleResources.h"
#include "resources/src/importer/MeshFormats.h"
#include "resources/src/importer/QtPostProcessThreading.h"
#include "resources/src/importer/QvxAssimpIOSystem.h"
#include "resources/src/importer/QvxAssimpLogStream.h"
#include "resources/src/importer/ScenePreparation.h"

#include <QFile>
#include <QTemporaryDir>
#include <assimp/DefaultLogger.hpp>
#include <assimp/scene.h>
#include <atomic>
#include <thread>

namespace Qvx::ResourcesTest {
namespace {

// A quad, a concave pentagon, a triangle, a degenerate triangle, a line and a point.
const char* kPolygonsObj = R"(o shapes
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 2 0 0
v 4 0 0
v 4 2 0
v 3 1 0
v 2 2 0
v 5 0 0
v 6 0 0
v 5 1 0
v 7 0 0
v 8 0 0
v 9 0 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
f 1/1 2/2 3/3 4/4
f 5/1 6/2 7/3 8/4 9/1
f 10/1 11/2 12/3
f 13/1 14/2 15/3
l 1 3
p 2
)";

struct SceneFixture : ::testing::Test
{
    SceneFixture()
    {
        initResourcesModuleResources();
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        // The mounts are checked with EXPECT since ASSERT cannot be used in a constructor; after a
        // failure here the test body still runs.
        EXPECT_TRUE(folder->mount());
        qt = std::make_unique<QtResourceArchive>(QUrl(QStringLiteral("qt:///")));
        EXPECT_TRUE(qt->mount());
    }
    QUrl write(const QString& name, const QByteArray& text) { return writeTestFile(dir.filePath(name), text); }
    Owner<ResourceScene> load(const QUrl& url, ResourceScene::LoadMode mode = ResourceScene::IMPORT_NORMALIZED)
    {
        // Each scene loaded here gets the same name, and two of them may be alive together, told
        // apart by their URLs, as in the test of failures.
        Owner<ResourceScene> scene = ownScene(QStringLiteral("scene"), url);
        scene->setLoadOptions(mode, 0, {});
        // Taking the lock loads the scene with the options just set. A failed load does not throw
        // here; the caller sees it as a null scene().
        ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        return scene;
    }

    // Destruction runs upwards from qt, so both archives are gone before the registry scope, and
    // the directory is deleted last.
    QTemporaryDir dir;
    RegistryScope scope;
    std::unique_ptr<FileSystemArchive> folder;
    std::unique_ptr<QtResourceArchive> qt;
};

TEST_F(SceneFixture, TheIoSystemServesArchives)
{
    QvxAssimpIOSystem io;
    Assimp::IOStream* stream = io.Open("qt:///half-sphere.obj", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_GT(stream->FileSize(), 1000u);
    // A stream goes back through Close of the system that opened it, as Assimp itself does with
    // its IO systems.
    io.Close(stream);
    EXPECT_EQ(io.Open("qt:///half-sphere.obj", "wb"), nullptr); // read-only archive
    // No mounted archive answers for this address. Open reports that with null, just as it does
    // for a refused write mode, and not with an exception.
    EXPECT_EQ(io.Open("memory:/nobody/x.obj", "rb"), nullptr);
    EXPECT_FALSE(io.Exists("memory:/nobody/x.obj"));
    EXPECT_TRUE(io.Exists("qt:///half-sphere.obj"));

    const QUrl ten = write(QStringLiteral("ten.bin"), QByteArray(10, 'x'));
    // The encoded URL is a temporary that lives until the end of this statement, long enough for
    // the call.
    stream = io.Open(ten.toEncoded().constData(), "rb");
    ASSERT_NE(stream, nullptr);
    char buffer[12];
    // Asks for three items of 4 bytes from a file of 10. As with fread the answer counts whole
    // items, 10 / 4 = 2, and the buffer has room for the full 12.
    EXPECT_EQ(stream->Read(buffer, 4, 3), 2u);
    EXPECT_EQ(stream->Seek(0, aiOrigin_END), aiReturn_SUCCESS);
    EXPECT_EQ(stream->Tell(), 10u);
    // The offset is unsigned, so -4 wraps round to a huge value; added to the size of 10 it wraps
    // back to 6.
    EXPECT_EQ(stream->Seek(size_t(-4), aiOrigin_END), aiReturn_SUCCESS); // as fseek(SEEK_END) does
    EXPECT_EQ(stream->Tell(), 6u);
    io.Close(stream);

    // Paths that differ only in case are different files, whatever the platform's file system
    // thinks.
    EXPECT_FALSE(io.ComparePaths("file:///a/Mesh.obj", "file:///a/mesh.obj"));
    EXPECT_TRUE(io.ComparePaths("file:///a/mesh.obj", "file:///a/mesh.obj"));
    // A file URL becomes a plain local path, while an address that has no file on disk, as on the
    // next line, comes back unchanged.
    EXPECT_EQ(io.nativePath(ten.toEncoded().constData()), ten.toLocalFile().toStdString());
    EXPECT_EQ(io.nativePath("qt:///half-sphere.obj"), "qt:///half-sphere.obj");
}

// An error repeated (the same broken file imported twice) is shown each time, not only once.
TEST_F(SceneFixture, ImporterErrorsReachScene3DWithoutTheirPrefixEachTime)
{
    // Has to come before DefaultLogger::get() is used, or the messages below would not pass
    // through the importer's own log stream.
    ensureImporterLogger();
    LogCapture log(QStringLiteral("Scene 3D"));
    Assimp::DefaultLogger::get()->error("something broke");
    Assimp::DefaultLogger::get()->error("something broke");
    Assimp::DefaultLogger::get()->warn("only a warning");
    // The texts are exactly those given to error(), both copies in order, and the warning is left
    // out because only the Error severity is asked for.
    EXPECT_EQ(log.messages(LogSeverity::Error),
        QStringList({ QStringLiteral("something broke"), QStringLiteral("something broke") }));
}

TEST(QtPostProcessThreading, JobsRunOnThePoolAndCombineTheirAnswers)
{
    QtPostProcessThreading threading;
    // With no jobs prepared, waitAll must return at once and answer false.
    threading.prepare(0, 0);
    EXPECT_FALSE(threading.waitAll());
    // Three jobs, numbered 0 to 2 in the calls to run.
    threading.prepare(3, 1);
    // Only job 1 answers true. waitAll joins the answers with "or", so one true among three is
    // enough.
    for (unsigned k = 0; k < 3; ++k)
        threading.run([k] { return k == 1; }, k);
    EXPECT_TRUE(threading.waitAll());
    EXPECT_TRUE(threading.allFinished());

    // lock(0) held by one job blocks another until unlock(0).
    threading.prepare(2, 1);
    std::atomic<int> order { 0 };
    std::atomic<bool> firstHolds { false };
    threading.run(
        [&] {
            threading.lock(0);
            firstHolds = true;
            // Gives the second job time to arrive at lock(0). If the lock did not block, that job
            // would most likely read order while it is still 0.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            order = 1;
            threading.unlock(0);
            return false;
        },
        0);
    // The second job is started only when the first is known to hold the lock. Otherwise it could
    // get there first, read 0 and fail although the lock works.
    while (!firstHolds)
        std::this_thread::yield();
    threading.run(
        [&] {
            threading.lock(0);
            const bool after = order == 1;
            threading.unlock(0);
            return after;
        },
        1);
    // The first job answers false, so the result is true only if the second one saw order at 1.
    // Waiting also matters because both lambdas refer to local variables of this test.
    EXPECT_TRUE(threading.waitAll());
    EXPECT_TRUE(threading.noMutexHeld());
}

TEST(MeshFormats, SuffixesAndTheirTexts)
{
    // The order counts as well: the filter text below lists the suffixes in the same sequence.
    EXPECT_EQ(supportedMeshSuffixes(), QStringList({ "fbx", "abc", "obj", "dae", "ply", "gltf" }));
    // Case does not matter, and only the part after the last dot is looked at, so a.b.ply is a ply
    // file.
    for (const char* yes : { "MESH.FBX", "model.Obj", "model.GLTF", "a.b.ply" })
        EXPECT_TRUE(isSupportedMeshFile(QFileInfo(QString::fromLatin1(yes)))) << yes;
    // The binary form glb is refused although gltf is accepted, and a name without a suffix
    // matches nothing.
    for (const char* no : { "model.glb", "model.stl", "model" })
        EXPECT_FALSE(isSupportedMeshFile(QFileInfo(QString::fromLatin1(no)))) << no;
    EXPECT_EQ(meshFileFilter(), QStringLiteral("*.fbx *.abc *.obj *.dae *.ply and *.gltf"));
    EXPECT_EQ(meshFilesLabel(), QStringLiteral("Mesh Files"));
}

TEST(ScenePreparation, UniqueNames)
{
    struct Case
    {
        QStringList in;
        QStringList out;
    };
    // A taken name gets the first free number: with Wood1 and Wood in use, the next Wood becomes
    // Wood2. Characters such as / : ? * turn into an underscore, and a run of them into a single
    // one, so a//b gives a_b. Uniqueness is judged after that replacement, hence a*b becomes a_b1
    // once a?b has taken a_b.
    const Case cases[] = {
        { { "Wood", "Wood", "Wood" }, { "Wood", "Wood1", "Wood2" } },
        { { "Wood1", "Wood", "Wood" }, { "Wood1", "Wood", "Wood2" } },
        { { "a/b:c", "a//b" }, { "a_b_c", "a_b" } },
        { { "a?b", "a*b" }, { "a_b", "a_b1" } },
    };
    for (const Case& c : cases) {
        // uniqueName records its results here, so the set is shared by the names of one case and
        // starts empty for the next.
        QSet<QString> used;
        QStringList out;
        for (const QString& name : c.in)
            out << ScenePreparation::uniqueName(name, used);
        EXPECT_EQ(out, c.out);
    }
    EXPECT_NE(ScenePreparation::newMaterialUid(), ScenePreparation::newMaterialUid());
}

TEST(ScenePreparation, UnusedMaterialsGoAndUidsAreKeptByName)
{
    aiScene scene;
    scene.mNumMaterials = 3;
    scene.mMaterials = new aiMaterial*[3];
    for (unsigned i = 0; i < 3; ++i) {
        scene.mMaterials[i] = new aiMaterial();
        const aiString name(std::string(1, char('A' + i)));
        scene.mMaterials[i]->AddProperty(&name, AI_MATKEY_NAME);
    }
    scene.mNumMeshes = 2;
    scene.mMeshes = new aiMesh* [2] { new aiMesh(), new aiMesh() };
    // Mesh 0 uses C and mesh 1 uses A, so B at index 1 is the one nobody refers to.
    scene.mMeshes[0]->mMaterialIndex = 2;
    scene.mMeshes[1]->mMaterialIndex = 0;
    ScenePreparation::removeUnusedMaterials(&scene);
    ASSERT_EQ(scene.mNumMaterials, 2u);
    EXPECT_EQ(ScenePreparation::materialName(scene.mMaterials[0]), QByteArray("A"));
    EXPECT_EQ(ScenePreparation::materialName(scene.mMaterials[1]), QByteArray("C"));
    // C moved from slot 2 to slot 1, and the mesh has to follow it; an index left at 2 would point
    // past the two remaining materials.
    EXPECT_EQ(scene.mMeshes[0]->mMaterialIndex, 1u);
    EXPECT_EQ(scene.mMeshes[1]->mMaterialIndex, 0u);

    // "A" carries a 4-byte uid (malformed): it gets the map's uid; "C" a new one.
    const uint32_t shortUid = 7;
    // A uid takes 8 bytes, so a property of 4 under the same key cannot be read as one and has to
    // be replaced.
    scene.mMaterials[0]->AddBinaryProperty(&shortUid, 4, ScenePreparation::kMaterialUidKey, 0, 0, aiPTI_Buffer);
    QHash<QByteArray, uint64_t> map { { "A", 1234 } };
    // Returns true when at least one material had to be given a uid. The map is read and written:
    // A finds 1234 there, and the uid made for C is added to it.
    EXPECT_TRUE(ScenePreparation::assignMaterialUids(&scene, map));
    EXPECT_EQ(ScenePreparation::materialUid(scene.mMaterials[0]), 1234u);
    const uint64_t c = ScenePreparation::materialUid(scene.mMaterials[1]);
    EXPECT_NE(c, 0u);
    EXPECT_EQ(map.value("C"), c);
    EXPECT_FALSE(ScenePreparation::assignMaterialUids(&scene, map)); // all present now
}

TEST_F(SceneFixture, PolygonsAreTriangulatedWithTheirStartsKept)
{
    Owner<ResourceScene> scene = load(write(QStringLiteral("shapes.obj"), kPolygonsObj));
    ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
    ASSERT_NE(scene->scene(), nullptr);
    const aiScene* s = scene->scene();
    // Points and lines are dropped. The importer sorts triangles and polygons into meshes of their own; the
    // two source triangles (the flat one has distinct corners, so it stays) each start a polygon, the quad
    // gives (1, 0) and the concave pentagon (1, 0, 0).
    QVector<uint8_t> all;
    MeshBuffers buffers;
    for (unsigned m = 0; m < s->mNumMeshes; ++m) {
        const QVector<uint8_t>& starts = scene->polygonStarts()[int(m)];
        // One start per triangle, mesh by mesh. addMesh is given the same list, so a wrong length
        // would shift the polygons found below.
        ASSERT_EQ(starts.size(), int(s->mMeshes[m]->mNumFaces));
        all += starts;
        buffers.addMesh(s->mMeshes[m], starts);
    }
    // Sorted because the order of meshes and of faces in them is left to the importer; only the
    // numbers of ones and zeros are compared.
    std::sort(all.begin(), all.end());
    // Four polygons give four ones. They make 2 + 3 + 1 + 1 = 7 triangles, so three zeros remain.
    EXPECT_EQ(all, QVector<uint8_t>({ 0, 0, 0, 1, 1, 1, 1 }));
    // The polygon of any face is found whichever of its triangles is asked.
    for (uint32_t f = 0; f < buffers.faceCount(); ++f) {
        // The range is half open, from first up to but not including end, in the face numbering
        // that runs through all added meshes.
        const auto [first, end] = buffers.polygonFaces(f);
        EXPECT_LE(first, f);
        EXPECT_GT(end, f);
        EXPECT_TRUE(end - first == 1 || end - first == 2 || end - first == 3);
    }
    // The pentagon is concave: ear clipping keeps every triangle inside it (their areas sum to its own, 3).
    float area = 0;
    for (unsigned m = 0; m < s->mNumMeshes; ++m) {
        const aiMesh* mesh = s->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiVector3D a = mesh->mVertices[mesh->mFaces[f].mIndices[0]];
            const aiVector3D b = mesh->mVertices[mesh->mFaces[f].mIndices[1]];
            const aiVector3D c = mesh->mVertices[mesh->mFaces[f].mIndices[2]];
            // Half the length of the cross product is the area without a sign. A triangle laid
            // outside the concave outline would therefore add to the sum and not cancel out.
            area += ((b - a) ^ (c - a)).Length() / 2;
        }
    }
    // In normalised units (the scene is 9 wide: scale 2/9): quad 1 + pentagon 3 + triangle 0.5.
    EXPECT_NEAR(area, 4.5f * (2.0f / 9.0f) * (2.0f / 9.0f), 1e-4f);
}

TEST(MeshEdges, DiagonalsOfPolygonsAreLeftOut)
{
    // Two quads sharing the side 1-4, each as two triangles.
    aiMesh mesh;
    mesh.mNumVertices = 6;
    // The positions all stay at zero, so edges can be told apart only by their vertex indices, not
    // by where they lie.
    mesh.mVertices = new aiVector3D[6];
    mesh.mNumFaces = 4;
    mesh.mFaces = new aiFace[4];
    const unsigned triangles[4][3] = { { 0, 1, 4 }, { 0, 4, 3 }, { 1, 2, 5 }, { 1, 5, 4 } };
    for (unsigned f = 0; f < 4; ++f) {
        mesh.mFaces[f].mNumIndices = 3;
        mesh.mFaces[f].mIndices = new unsigned[3] { triangles[f][0], triangles[f][1], triangles[f][2] };
    }
    std::vector<uint32_t> edges;
    // Each edge is written as two indices, and the diagonals 0-4 and 1-5 are left out because both
    // their triangles belong to one polygon.
    meshEdgeIndices(&mesh, { 1, 0, 1, 0 }, edges);
    EXPECT_EQ(edges.size(), 14u); // 7 edges, the shared side once
    // Now the side 1-4 also lies between triangles of the same polygon, which leaves six edges.
    // The count falls from 14 to 12, so each call replaces the content of the vector.
    meshEdgeIndices(&mesh, { 1, 0, 0, 0 }, edges); // as one polygon the shared side is inside too
    EXPECT_EQ(edges.size(), 12u);
    // With no inner edges, the two diagonals join the seven outer and shared edges: nine in all.
    meshEdgeIndices(&mesh, { 1, 1, 1, 1 }, edges); // every triangle its own polygon: every edge once
    EXPECT_EQ(edges.size(), 18u);
    // Two starts for four triangles: the call is only made, and the edges it yields are not
    // compared.
    meshEdgeIndices(&mesh, { 1, 0 }, edges);
    std::vector<uint32_t> single;
    aiMesh quad;
    quad.mNumVertices = 4;
    quad.mVertices = new aiVector3D[4];
    quad.mNumFaces = 2;
    quad.mFaces = new aiFace[2];
    quad.mFaces[0].mNumIndices = quad.mFaces[1].mNumIndices = 3;
    quad.mFaces[0].mIndices = new unsigned[3] { 0, 1, 2 };
    quad.mFaces[1].mIndices = new unsigned[3] { 0, 2, 3 };
    meshEdgeIndices(&quad, { 1, 0 }, single);
    // Edges come out with the smaller index first and in ascending order, so the closing side 3-0
    // appears as 0, 3. The diagonal 0-2 is missing.
    EXPECT_EQ(single, std::vector<uint32_t>({ 0, 1, 0, 3, 1, 2, 2, 3 }));
}

TEST_F(SceneFixture, AnImportIsNormalisedPreparedAndCachedAsAssbin)
{
    Owner<ResourceScene> scene = load(QUrl(QStringLiteral("qt:///half-sphere.obj")));
    ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
    ASSERT_NE(scene->scene(), nullptr);
    QString error;
    EXPECT_TRUE(scene->validateMeshes(&error)) << error.toStdString();
    EXPECT_NEAR(scene->boundingRadius(), 1.0f, 1e-5f);
    EXPECT_NEAR(scene->boundingBoxCenter().length(), 0.0f, 1e-5f);
    EXPECT_NEAR(scene->halfLargestExtent(), 1.0f, 1e-5f) << "a unit half sphere: its widest side is 2";
    // The radius is half the longest side of the bounding box, as measured before the scene was
    // scaled.
    EXPECT_NEAR(scene->preNormalizationRadius(), 1.0f, 1e-5f); // a unit sphere: longest side 2
    EXPECT_NEAR(scene->metaData(SceneKeys::preNormalizationCenter()).value<QVector3D>().length(), 0.f, 1e-5f);
    const QMap<uint64_t, QString> names = scene->materialNames();
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names.first(), QStringLiteral("DefaultMaterial")); // the mesh names no material
    // The obj file carries no uids, so the import had to make one. The cached copy further down
    // must answer false here, as its uid is already stored.
    EXPECT_TRUE(scene->materialUidsAdded());
    unsigned faces = 0, vertices = 0;
    for (unsigned m = 0; m < scene->scene()->mNumMeshes; ++m) {
        faces += scene->scene()->mMeshes[m]->mNumFaces;
        vertices += scene->scene()->mMeshes[m]->mNumVertices;
    }
    const unsigned meshes = scene->scene()->mNumMeshes;
    // 18 bands of 32 quads give 1152 triangles, and the two pole bands add 64, together 1216.
    EXPECT_EQ(faces, 18u * 32u * 2u + 2u * 32u); // quads in two triangles, the pole bands as triangles
    // Everything compared later has been copied into locals by now, so the lock can be dropped
    // before the scene is saved.
    guard.unlock();

    // The context ties the path to the folder archive, which is why the file turns up in the
    // temporary directory and the tool can open it there.
    const ResourceUrl cache(QStringLiteral("/scene.assbin"), scope.registry->createContext("p", folder.get()));
    scene->saveAs(cache, ResourceSaveOptions(ResourceSaveOptions::SkipMetaData, {}));
    const QString info = runTool(
        QStringLiteral("assimp"), { QStringLiteral("info"), dir.filePath("scene.assbin"), QStringLiteral("-r") });
    // The \b keeps a count from matching the beginning of a longer one: without it, 1 would also
    // accept 12.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Meshes:\\s+%1\\b").arg(meshes))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Faces:\\s+%1\\b").arg(faces)))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Vertices:\\s+%1\\b").arg(vertices))));

    // Reading the cache back: as stored, version 1.2 (our marker), no warning, same uids.
    LogCapture log(QStringLiteral("Scene 3D"));
    Owner<ResourceScene> cached = ownScene(QStringLiteral("cached"), QUrl::fromLocalFile(dir.filePath("scene.assbin")));
    cached->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
    ResourceLockGuard again(ResourceLockGuard::Read, cached.get());
    ASSERT_NE(cached->scene(), nullptr);
    // The keys of the map are the uids. QMap keeps its keys sorted, so the two lists can be
    // compared directly.
    EXPECT_EQ(cached->materialNames().keys(), names.keys());
    EXPECT_FALSE(cached->materialUidsAdded());
    // Starts at a value the file would not hold, so an entry that was not read shows up as -1.
    int32_t minor = -1;
    EXPECT_TRUE(ScenePreparation::rootMetaData(cached->scene(), ScenePreparation::kAssbinMinor, minor));
    EXPECT_EQ(minor, 2);
    EXPECT_TRUE(log.messages(LogSeverity::Warning).isEmpty());
}

TEST_F(SceneFixture, AsStoredReadsComputeTangentsUnlessAskedNotTo)
{
    // One triangle in the xy plane whose u runs along x and v along y.
    const QUrl url = write(QStringLiteral("triangle.obj"),
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n");
    struct Case
    {
        unsigned flags;
        bool tangents;
    };
    for (const Case& c : { Case { 0u, true }, Case { unsigned(ResourceScene::NO_TANGENT_SPACE), false } }) {
        SCOPED_TRACE(c.flags);
        Owner<ResourceScene> scene = ownScene(QStringLiteral("triangle"), url);
        scene->setLoadOptions(ResourceScene::LOAD_AS_STORED, c.flags, {});
        ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        ASSERT_NE(scene->scene(), nullptr);
        ASSERT_EQ(scene->scene()->mNumMeshes, 1u);
        const aiMesh* mesh = scene->scene()->mMeshes[0];
        // An ASSERT, since the loop below reads the tangent arrays and would follow a null pointer
        // if they were missing.
        ASSERT_EQ(mesh->mTangents != nullptr, c.tangents);
        if (!c.tangents)
            continue;
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            // u grows with x and v with y at the same rate, so each vertex should get the tangent
            // (1, 0, 0) and the bitangent (0, 1, 0).
            EXPECT_NEAR(mesh->mTangents[v].x, 1.f, 1e-5f) << v;
            EXPECT_NEAR(mesh->mBitangents[v].y, 1.f, 1e-5f) << v;
        }
    }
}

TEST_F(SceneFixture, FailuresAndTheStrokePreservationTests)
{
    LogCapture log(QStringLiteral("Scene 3D"));
    // The file is read, but it holds nothing except a line. Lines are dropped on import, so no
    // mesh is left and the load counts as failed.
    Owner<ResourceScene> lines = load(write(QStringLiteral("lines.obj"), "v 0 0 0\nv 1 0 0\nl 1 2\n"));
    EXPECT_EQ(lines->scene(), nullptr);
    Owner<ResourceScene> abc = load(write(QStringLiteral("mesh.abc"), "not alembic"));
    EXPECT_EQ(abc->scene(), nullptr);
    const QStringList errors = log.messages(LogSeverity::Error);
    ASSERT_GE(errors.size(), 2);
    // Passes either with the exact text for a scene without meshes or with two messages that begin
    // with the common first line.
    EXPECT_TRUE(errors.contains(QStringLiteral("Failed to load 3D scene.\nNo meshes in scene"))
        || errors.filter(QStringLiteral("Failed to load 3D scene.\n")).size() >= 2);
    // Filled beforehand, so the check two lines below shows that validateMeshes clears the text
    // even when it has no scene to look at.
    QString error = QStringLiteral("x");
    EXPECT_FALSE(abc->validateMeshes(&error));
    EXPECT_TRUE(error.isEmpty());
    // With nothing loaded there is nothing to write, and save says so by throwing, unlike the
    // load, which only logs.
    EXPECT_THROW(abc->save(ResourceUrl(QStringLiteral("/x.assbin"), nullptr), QString()), save_resource_error);

    // Replacement keeping strokes: the old scene was normalised (radius 1 at the origin).
    const QUrl sphere(QStringLiteral("qt:///half-sphere.obj"));
    struct Case
    {
        float oldRadius;
        QVector3D oldCenter;
        bool accepted;
    };
    // The new scene has radius 1, so an old radius of 1/5 is just within the limit and 1/5.01 just
    // beyond it. In the last case the radii are equal and only z separates the two: one spans -1
    // to 1, the other 1.5 to 3.5.
    const Case cases[] = {
        { 1.0f / 5.0f, QVector3D(0, 0, 0), true }, // 5 times larger: passes
        { 1.0f / 5.01f, QVector3D(0, 0, 0), false }, // 5.01 times: fails
        { 1.0f, QVector3D(0, 0, 2.5f), false }, // apart on one axis only
    };
    for (const Case& c : cases) {
        Owner<ResourceScene> replaced = ownScene(QStringLiteral("replaced"), sphere);
        replaced->setMetaData(SceneKeys::preNormalizationCenter(), QVector3D(0, 0.5f, 0));
        replaced->setMetaData(SceneKeys::preNormalizationRadius(), 1.0f);
        replaced->setMetaData(SceneKeys::oldSceneCenter(), c.oldCenter);
        replaced->setMetaData(SceneKeys::oldSceneRadius(), c.oldRadius);
        // All four values are set before this point because the lock below starts the load that
        // compares them.
        replaced->setLoadOptions(ResourceScene::REPLACE_KEEPING_STROKES, 0, {});
        ResourceLockGuard guard(ResourceLockGuard::Read, replaced.get());
        EXPECT_EQ(replaced->scene() != nullptr, c.accepted) << c.oldRadius;
    }
    EXPECT_TRUE(
        log.messages(LogSeverity::Error)
            .contains(QStringLiteral("Failed to load 3D scene.\nCannot replace mesh with strokes preservation. The "
                                     "new mesh does not overlap the previous one. Retry without strokes "
                                     "preservation or fix your mesh transformation.")));
}

TEST_F(SceneFixture, ReimportsLandWhereTheFirstImportPutTheMesh)
{
    // The rectangle lies away from the origin and is 4 by 2, so normalising has to both move and
    // scale it.
    const QUrl url = write(QStringLiteral("box.obj"),
        "v 10 0 0\nv 14 0 0\nv 14 2 0\nv 10 2 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n");
    Owner<ResourceScene> first = load(url);
    Owner<ResourceScene> again = ownScene(QStringLiteral("again"), url);
    // Hands over the space of the first import. Both values are read from first after load() has
    // finished with it, so they are already filled in.
    again->setMetaData(SceneKeys::preNormalizationCenter(), first->metaData(SceneKeys::preNormalizationCenter()));
    again->setMetaData(SceneKeys::preNormalizationRadius(), first->metaData(SceneKeys::preNormalizationRadius()));
    // The uid map goes along as well; without it the materials of the second import would get new
    // uids and the names map at the end would differ.
    again->setLoadOptions(ResourceScene::IMPORT_IN_PREVIOUS_SPACE, 0, first->materialUidMap());
    ResourceLockGuard a(ResourceLockGuard::Read, first.get());
    ResourceLockGuard b(ResourceLockGuard::Read, again.get());
    ASSERT_NE(first->scene(), nullptr);
    ASSERT_NE(again->scene(), nullptr);
    // Half of the longer side: (14 - 10) / 2.
    EXPECT_EQ(first->metaData(SceneKeys::preNormalizationRadius()).toFloat(), 2.0f);
    // Compared exactly, with no tolerance: the same file moved and scaled by the same numbers has
    // to give the same floats.
    EXPECT_EQ(again->boundingBoxCenter(), first->boundingBoxCenter());
    EXPECT_EQ(again->boundingRadius(), first->boundingRadius());
    EXPECT_EQ(again->materialNames(), first->materialNames()); // same uids by name
}

} // namespace
} // namespace Qvx::ResourcesTest

namespace Qvx::ResourcesTest {
namespace {

// Two meshes of 4 and 6 vertices with one triangle each.
struct TwoMeshes
{
    TwoMeshes()
    {
        for (int m = 0; m < 2; ++m) {
            aiMesh& mesh = meshes[m];
            mesh.mNumVertices = m == 0 ? 4 : 6;
            mesh.mVertices = new aiVector3D[mesh.mNumVertices];
            mesh.mTextureCoords[0] = new aiVector3D[mesh.mNumVertices];
            for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                // x is the vertex number and y is 0 or 10 depending on the mesh, so a position
                // read back names its origin.
                mesh.mVertices[v] = aiVector3D(float(v), float(10 * m), 1);
                // The third component is 9 in order to stand out: texture coordinates are handed
                // on as two values, and a 9 in an output would betray a third.
                mesh.mTextureCoords[0][v] = aiVector3D(0.5f * float(v), 0.25f, 9);
            }
            mesh.mNumFaces = 1;
            mesh.mFaces = new aiFace[1];
            mesh.mFaces[0].mNumIndices = 3;
            mesh.mFaces[0].mIndices = new unsigned[3] { 0, 1, 2 };
        }
        buffers.addMesh(&meshes[0]);
        buffers.addMesh(&meshes[1]);
    }
    // Declared before buffers, which refers to these meshes by address, so that they are built
    // before it and destroyed after it.
    aiMesh meshes[2];
    MeshBuffers buffers;
};

TEST(MeshBuffers, IndicesAndVerticesInOneNumbering)
{
    TwoMeshes two;
    uint32_t indices[6];
    two.buffers.fillIndices(indices);
    // The second mesh also uses its vertices 0, 1 and 2; they become 4, 5 and 6 because four
    // vertices of the first mesh come before them.
    EXPECT_EQ(std::vector<uint32_t>(indices, indices + 6), std::vector<uint32_t>({ 0, 1, 2, 4, 5, 6 }));
    EXPECT_EQ(two.buffers.vertexCount(), 10u);
    EXPECT_TRUE(two.buffers.hasTextureCoords(0));
    EXPECT_FALSE(two.buffers.hasTextureCoords(1));
    // Assimp has eight channels, 0 to 7. Channel 8 has to be answered with false and not looked up
    // past the end of the array.
    EXPECT_FALSE(two.buffers.hasTextureCoords(8));

    std::vector<float> packed(10 * 5, -1);
    // A stride of 0 means tightly packed: three floats of position and two of texture coordinates,
    // five per vertex. Vertex 1 thus starts at float 5.
    two.buffers.fillVertices(packed.data(), MeshBuffers::POSITION | MeshBuffers::UV, 0);
    EXPECT_EQ(
        std::vector<float>(packed.begin() + 5, packed.begin() + 10), std::vector<float>({ 1, 0, 1, 0.5f, 0.25f }));
    std::vector<float> spaced(10 * 8, -1);
    // The stride is in bytes, 32 for eight floats. Five are written and the other three keep their
    // -1, so a caller may hold data of its own in the gap.
    two.buffers.fillVertices(spaced.data(), MeshBuffers::POSITION | MeshBuffers::UV, 32);
    EXPECT_EQ(std::vector<float>(spaced.begin() + 8 * 5, spaced.begin() + 8 * 6),
        std::vector<float>({ 1, 10, 1, 0.5f, 0.25f, -1, -1, -1 })); // second mesh's vertex 1
    std::vector<float> uvOnly(10 * 3, -1);
    // Without positions the texture coordinates move to the start of the vertex; each has 12
    // bytes, of which the last 4 stay untouched.
    two.buffers.fillVertices(uvOnly.data(), MeshBuffers::UV, 12);
    EXPECT_EQ(std::vector<float>(uvOnly.begin(), uvOnly.begin() + 3), std::vector<float>({ 0, 0.25f, -1 }));
    EXPECT_EQ(two.buffers.polygonFaces(1), std::make_pair(1u, 2u)); // a lone triangle

    // The face lookup: the last mesh starting at or before the face, and the face's index there.
    EXPECT_EQ(two.buffers.face(1).mesh, &two.meshes[1]);
    EXPECT_EQ(two.buffers.face(1).face, 0u);
    EXPECT_EQ(two.buffers.face(0).mesh, &two.meshes[0]);
    // There are only faces 0 and 1. A number past the end yields a null mesh, not the last one.
    EXPECT_EQ(two.buffers.face(2).mesh, nullptr);
}

TEST(MeshBuffers, ALineOrAPointStaysADegenerateTriangleInItsPlace)
{
    TwoMeshes two;
    aiFace* faces = new aiFace[3];
    faces[0].mNumIndices = 2;
    faces[0].mIndices = new unsigned[2] { 3, 1 };
    faces[1].mNumIndices = 1;
    faces[1].mIndices = new unsigned[1] { 2 };
    faces[2].mNumIndices = 3;
    faces[2].mIndices = new unsigned[3] { 1, 2, 3 };
    // The mesh deletes only the array it points to when it is destroyed, so the old one has to be
    // freed before the pointer is replaced.
    delete[] two.meshes[1].mFaces;
    two.meshes[1].mFaces = faces;
    two.meshes[1].mNumFaces = 3;
    // A new object is used because two.buffers took in the second mesh while it still had a single
    // face.
    MeshBuffers buffers;
    buffers.addMesh(&two.meshes[0]);
    buffers.addMesh(&two.meshes[1]);
    uint32_t indices[12];
    buffers.fillIndices(indices);
    EXPECT_EQ(
        std::vector<uint32_t>(indices, indices + 12), std::vector<uint32_t>({ 0, 1, 2, 7, 7, 7, 6, 6, 6, 5, 6, 7 }));
    // Blending on a line reads its first vertex only, never past its two indices.
    const MeshFace line = buffers.face(1);
    // Vertex 3 of the second mesh lies at (3, 10, 1), and the result is that point whatever the
    // weights are.
    EXPECT_EQ(line.interpolatedPosition({ 0.2f, 0.3f, 0.5f }), Vec3({ 3, 10, 1 }));
    // A line has no third corner, so the first index is given instead. It is the number within the
    // mesh, 3, not the merged 7.
    EXPECT_EQ(line.vertexIndex(2).index, 3u);
}

TEST(MeshFace, InterpolationAndDefaults)
{
    TwoMeshes two;
    const MeshFace face { &two.meshes[0], 0 };
    // Halfway between corners 0 and 1: x becomes (0 + 1) / 2 = 0.5, and u becomes (0 + 0.5) / 2 =
    // 0.25.
    const Vec3 w { 0.5f, 0.5f, 0.0f };
    EXPECT_EQ(face.interpolatedPosition(w), Vec3({ 0.5f, 0.0f, 1.0f }));
    EXPECT_EQ(face.uvAt(w, 0), Vec2({ 0.25f, 0.25f }));
    // A channel beyond the eight that exist gives zero coordinates.
    EXPECT_EQ(face.uvAt(w, 9), Vec2({ 0, 0 }));
    // The mesh has no normals or tangents, so fixed axes stand in for them: z as normal, x as
    // tangent and y as bitangent, at right angles to one another.
    EXPECT_EQ(face.normalAt(w), Vec3({ 0, 0, 1 }));
    EXPECT_EQ(face.tangentAt(w), Vec3({ 1, 0, 0 }));
    EXPECT_EQ(face.bitangentAt(w), Vec3({ 0, 1, 0 }));
    EXPECT_EQ(face.vertexIndex(2).index, 2u);
    EXPECT_EQ(face.vertexIndex(1).position(), Vec3({ 1, 0, 1 }));
}

} // namespace
} // namespace Qvx::ResourcesTest
