/*
 * Writes small scenes in several mesh formats, imports them through ResourceScene and checks mesh,
 * face, material and polygon counts against fixed numbers and against what the `assimp` command
 * line tool prints. FormatsFixture puts the obj and mtl texts into a mounted temporary directory,
 * and its load() sets meta data and load options before the read lock that brings the scene in.
 * The tests then take a read lock of their own while they look at the aiScene. The last test
 * carries a scene further, into an HDF5 project and back out. Tile lookup is also tested alone, on
 * a mesh built by hand.
 */
#include "ImageTestSupport.h"
#include "ResourceTestSupport.h"
#include "archive/src/ArchiveDevice.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/importer/UdimSplit.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <cmath>
#include <map>
#include <set>

namespace Qvx::ResourcesTest {
namespace {

// "plane": four quads along x, the first two in UDIM tile 1001 (u 0..1), the last two in 1002 (u 1..2), with
// material Skin; "patch": one quad in tile 1001 with material Cloth.
const char* kUdimObj = R"(mtllib udim.mtl
o plane
v 0 0 0
v 1 0 0
v 2 0 0
v 3 0 0
v 4 0 0
v 0 1 0
v 1 1 0
v 2 1 0
v 3 1 0
v 4 1 0
vt 0 0
vt 0.5 0
vt 1 0
vt 1.5 0
vt 2 0
vt 0 0.5
vt 0.5 0.5
vt 1 0.5
vt 1.5 0.5
vt 2 0.5
usemtl Skin
f 1/1 2/2 7/7 6/6
f 2/2 3/3 8/8 7/7
f 3/3 4/4 9/9 8/8
f 4/4 5/5 10/10 9/9
o patch
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
vt 0.1 0.1
vt 0.4 0.1
vt 0.4 0.4
vt 0.1 0.4
usemtl Cloth
f 11/11 12/12 13/13 14/14
)";
// The names after newmtl have to match the usemtl lines of kUdimObj, and the text has to be stored
// as udim.mtl, the name its mtllib line gives.
const char* kUdimMtl = "newmtl Skin\nKd 1 0.8 0.7\nnewmtl Cloth\nKd 0 0 1\n";

// A quad and a triangle with texture coordinates.
const char* kPly = R"(ply
format ascii 1.0
element vertex 5
property float x
property float y
property float z
property float s
property float t
element face 2
property list uchar int vertex_indices
end_header
0 0 0 0 0
1 0 0 1 0
1 1 0 1 1
0 1 0 0 1
2 0 0 1 0
4 0 1 2 3
3 1 4 2
)";

// A quad with a material, and a camera five units in front of it.
const char* kDae = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_cameras>
    <camera id="cam" name="cam"><optics><technique_common><perspective>
      <yfov>45</yfov><aspect_ratio>1</aspect_ratio><znear>0.1</znear><zfar>100</zfar>
    </perspective></technique_common></optics></camera>
  </library_cameras>
  <library_effects>
    <effect id="fx"><profile_COMMON><technique sid="t"><lambert>
      <diffuse><color>1 0 0 1</color></diffuse>
    </lambert></technique></profile_COMMON></effect>
  </library_effects>
  <library_materials><material id="mat" name="Paint"><instance_effect url="#fx"/></material></library_materials>
  <library_geometries>
    <geometry id="quad" name="quad"><mesh>
      <source id="pos"><float_array id="pos-a" count="12">0 0 0 1 0 0 1 1 0 0 1 0</float_array>
        <technique_common><accessor source="#pos-a" count="4" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common></source>
      <source id="uv"><float_array id="uv-a" count="8">0 0 1 0 1 1 0 1</float_array>
        <technique_common><accessor source="#uv-a" count="4" stride="2">
          <param name="S" type="float"/><param name="T" type="float"/>
        </accessor></technique_common></source>
      <vertices id="verts"><input semantic="POSITION" source="#pos"/></vertices>
      <polylist material="m" count="1">
        <input semantic="VERTEX" source="#verts" offset="0"/>
        <input semantic="TEXCOORD" source="#uv" offset="1" set="0"/>
        <vcount>4</vcount><p>0 0 1 1 2 2 3 3</p>
      </polylist>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes><visual_scene id="scene">
    <node id="quadnode" name="quadnode"><instance_geometry url="#quad"><bind_material><technique_common>
      <instance_material symbol="m" target="#mat"/>
    </technique_common></bind_material></instance_geometry></node>
    <node id="camnode" name="camnode"><translate>0 0 5</translate><instance_camera url="#cam"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";

// Faces are summed over the whole scene, so cutting a mesh in two raises the mesh count and leaves
// the face count as it was.
struct Counts
{
    unsigned meshes = 0;
    unsigned faces = 0;
    unsigned materials = 0;
};

// The scene is dereferenced at once, so callers assert that it is not null first.
Counts countsOf(const aiScene* scene)
{
    Counts counts;
    counts.meshes = scene->mNumMeshes;
    counts.materials = scene->mNumMaterials;
    // Assimp keeps faces per mesh and has no total for the scene. For udim.obj after import, plane
    // gives 8 triangles and patch 2, so 10.
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        counts.faces += scene->mMeshes[m]->mNumFaces;
    return counts;
}

// What `assimp info` reports under a heading ("Faces", "Materials"...), or -1.
int reported(const QString& info, const QString& heading)
{
    // MultilineOption lets ^ match at the start of each line, so a heading is found in the middle
    // of the output. A line such as "Faces:   10" yields 10. The heading goes into the pattern
    // unescaped and has to be a plain word.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^%1:\\s+(\\d+)").arg(heading), QRegularExpression::MultilineOption)
              .match(info);
    // No count can equal -1, so a tool that failed or printed something else makes the comparison
    // fail instead of passing by chance.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QStringList materialNamesOf(const aiScene* scene)
{
    QStringList names;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        aiString name;
        // When a material has no name, Get leaves the string empty and an empty entry is listed,
        // so the list still has one entry per material.
        scene->mMaterials[i]->Get(AI_MATKEY_NAME, name);
        names << QString::fromUtf8(name.C_Str());
    }
    // Sorted so that the expected lists need not depend on the order in which the import leaves
    // the materials.
    names.sort();
    return names;
}

// Walks the node tree depth first and adds to out without clearing it. A multiset is needed here:
// a plain set would hide a mesh that two nodes list.
void listNodeMeshes(const aiNode* node, std::multiset<unsigned>& out)
{
    // A node holds indices into the scene's mesh array, not meshes, which is why the result can be
    // compared with the numbers 0 to mNumMeshes - 1.
    for (unsigned i = 0; i < node->mNumMeshes; ++i)
        out.insert(node->mMeshes[i]);
    for (unsigned c = 0; c < node->mNumChildren; ++c)
        listNodeMeshes(node->mChildren[c], out);
}

struct FormatsFixture : ::testing::Test
{
    FormatsFixture()
    {
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        // An EXPECT, because a constructor cannot use the ASSERT macros, which return from the
        // function. A failed mount is reported and the test body still runs.
        EXPECT_TRUE(folder->mount());
        write(QStringLiteral("udim.obj"), kUdimObj);
        write(QStringLiteral("udim.mtl"), kUdimMtl);
    }
    QUrl write(const QString& name, const QByteArray& text) { return writeTestFile(dir.filePath(name), text); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(dir.filePath(name)); }
    // A scene owned, given its meta data, then loaded.
    Owner<ResourceScene> load(const QUrl& url, const std::map<const ResourceMetaData::Key*, bool>& keys = {},
        ResourceScene::LoadMode mode = ResourceScene::IMPORT_NORMALIZED)
    {
        Owner<ResourceScene> scene = ownScene(url.fileName(), url);
        // The map is ordered by the addresses of the keys, so the order in which they are set is
        // not the order written at the call.
        for (const auto& [key, value] : keys)
            scene->setMetaData(*key, value);
        // Options and meta data have to be in place before the lock below, since taking it is what
        // loads the scene.
        scene->setLoadOptions(mode, 0, {});
        // The guard is released after the scene has gone into the return value. It was given the
        // plain pointer, and the object lives on in the caller's owner.
        ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        return scene;
    }

    // Members are destroyed in reverse order: the archive goes first, then the registry scope, and
    // the directory is removed last, when nothing stands on it any more.
    QTemporaryDir dir;
    RegistryScope scope;
    std::unique_ptr<FileSystemArchive> folder;
};

} // namespace

TEST_F(FormatsFixture, UdimOptionsSplitMeshesOrMaterialsByTheTileOfEachPolygon)
{
    struct Case
    {
        const char* name;
        bool meshes;
        bool materials;
        unsigned meshCount;
        QStringList materialNames;
    };
    // Unsplit, plane and patch are two meshes. Cutting plane at u = 1 makes three, whichever
    // option asks for it. Only Skin reaches into two tiles, so only Skin is divided and renamed;
    // Cloth keeps its name. The names are given in the sorted order materialNamesOf returns.
    const Case cases[] = {
        { "no split", false, false, 2, { "Cloth", "Skin" } },
        { "meshes", true, false, 3, { "Cloth", "Skin" } },
        { "materials", false, true, 3, { "Cloth", "Skin_1001", "Skin_1002" } },
        { "both: meshes only", true, true, 3, { "Cloth", "Skin" } },
    };
    for (const Case& c : cases) {
        Owner<ResourceScene> scene = load(url(QStringLiteral("udim.obj")),
            { { &SceneKeys::splitMeshesPerUdim(), c.meshes }, { &SceneKeys::splitMaterialsPerUdim(), c.materials } });
        const ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        // The words the import asks for: never both splits.
        EXPECT_EQ((scene->postProcessFlags() & 0x10000000u) != 0, c.meshes) << c.name;
        // When both options are on, the mesh split wins: in the last case c.materials is true and
        // this bit still has to be clear.
        EXPECT_EQ((scene->postProcessFlags() & 0x8000000u) != 0, c.materials && !c.meshes) << c.name;
        const aiScene* s = scene->scene();
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->mNumMeshes, c.meshCount) << c.name;
        EXPECT_EQ(materialNamesOf(s), c.materialNames) << c.name;
        EXPECT_EQ(countsOf(s).faces, 10u) << c.name; // five quads, two triangles each
        // Every mesh is listed by the nodes exactly once.
        std::multiset<unsigned> listed;
        listNodeMeshes(s->mRootNode, listed);
        // Holds each index once, for example {0, 1, 2} for three meshes. Nodes listing {0, 1, 1}
        // would differ from it both by the double and by the gap.
        std::multiset<unsigned> all;
        for (unsigned m = 0; m < s->mNumMeshes; ++m)
            all.insert(m);
        EXPECT_EQ(listed, all) << c.name;
        // Each mesh lies in one tile when split, and keeps its quads as polygons.
        std::set<int32_t> tiles;
        for (unsigned m = 0; m < s->mNumMeshes; ++m) {
            const aiMesh* mesh = s->mMeshes[m];
            std::set<int32_t> own;
            // Asked per triangle, yet both halves of a quad agree here. The second quad spans u
            // 0.5 to 1, and its triangles have their centroids near u = 0.67 and 0.83, both still
            // in 1001.
            for (unsigned f = 0; f < mesh->mNumFaces; ++f)
                own.insert(UdimSplit::faceTile(mesh, mesh->mFaces[f]).udim());
            if (c.meshes || c.materials) {
                EXPECT_EQ(own.size(), 1u) << c.name << " mesh " << mesh->mName.C_Str();
                // Four triangles single out the two halves of plane, two quads each; patch has
                // only two triangles and its name is not checked. The size test protects the
                // *own.begin() below, as the EXPECT above does not stop the test.
                if (own.size() == 1 && mesh->mNumFaces == 4) {
                    EXPECT_TRUE(
                        QString::fromUtf8(mesh->mName.C_Str()).endsWith(QStringLiteral("_%1").arg(*own.begin())))
                        << mesh->mName.C_Str();
                }
            }
            tiles.insert(own.begin(), own.end());
            // One list per mesh with one byte per triangle, 1 where a polygon begins and 0 where
            // it continues, so the sum is the number of polygons.
            const QVector<uint8_t>& starts = scene->polygonStarts()[int(m)];
            int polygons = 0;
            for (uint8_t start : starts)
                polygons += start;
            // Holds because the source has only quads: a half of plane has four triangles with
            // starts 1, 0, 1, 0, thus two polygons.
            EXPECT_EQ(polygons * 2, int(mesh->mNumFaces)) << c.name;
        }
        EXPECT_EQ(tiles, (std::set<int32_t> { 1001, 1002 })) << c.name;
    }
}

TEST(UdimSplit, TilesFollowTheCentroidOfThePolygon)
{
    aiMesh mesh;
    mesh.mNumVertices = 4;
    // The corners lie in three different tiles, 1001, 1002 and 1012, so the first check passes
    // only if the centroid decides. The arrays come from new[] because the destructors of aiMesh
    // and aiFace delete them.
    mesh.mTextureCoords[0]
        = new aiVector3D[4] { { 0.9f, 0.2f, 0 }, { 1.2f, 0.2f, 0 }, { 1.2f, 1.4f, 0 }, { -0.5f, 0.5f, 0 } };
    aiFace face;
    face.mNumIndices = 3;
    face.mIndices = new unsigned[3] { 0, 1, 2 }; // centroid (1.1, 0.6)
    EXPECT_EQ(UdimSplit::faceTile(&mesh, face).udim(), 1002);
    face.mIndices[2] = 3; // centroid (0.533, 0.3)
    EXPECT_EQ(UdimSplit::faceTile(&mesh, face).udim(), 1001);
    // Corners 2, 2 and 3. One tile up in v adds 10 to the number: 1001 + 0 + 10 = 1011.
    face.mIndices[0] = face.mIndices[1] = 2; // centroid (0.63, 1.1): the tile above
    EXPECT_EQ(UdimSplit::faceTile(&mesh, face).udim(), 1011);
    aiMesh bare;
    EXPECT_EQ(UdimSplit::faceTile(&bare, face).udim(), 1001); // without texture coordinates
}

TEST_F(FormatsFixture, CamerasStayOnlyWhenAsked)
{
    EXPECT_TRUE(ownScene(nullptr).isEmpty());
    const QUrl dae = write(QStringLiteral("camera.dae"), kDae);
    for (const bool keep : { false, true }) {
        // In the false case the key is not set at all, so it is the default that is checked, not
        // an explicit false.
        Owner<ResourceScene> scene = keep ? load(dae, { { &SceneKeys::importCameras(), true } }) : load(dae);
        const ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        ASSERT_NE(scene->scene(), nullptr);
        EXPECT_EQ(scene->scene()->mNumCameras, keep ? 1u : 0u);
        EXPECT_EQ(scene->scene()->mNumMeshes, 1u);
    }
}

// Source fixtures in every listed format but Alembic: obj, ply and dae written as text, fbx (ASCII) and
// gltf exported by Assimp from the obj. Each imports with the counts `assimp info` reports for the same file.
TEST_F(FormatsFixture, EveryFormatImportsWithTheCountsAssimpInfoReports)
{
    write(QStringLiteral("mesh.ply"), kPly);
    write(QStringLiteral("mesh.dae"), kDae);
    {
        Assimp::Importer importer;
        // Flags 0 mean no post-processing, so the quads reach the exporter uncut. The importer
        // owns the source scene, hence both exports run inside this block.
        const aiScene* source = importer.ReadFile(dir.filePath(QStringLiteral("udim.obj")).toStdString(), 0);
        ASSERT_NE(source, nullptr) << importer.GetErrorString();
        Assimp::Exporter exporter;
        // ASCII FBX: Assimp 5.2.5 cannot read back its own binary FBX of a scene with two objects.
        ASSERT_EQ(
            exporter.Export(source, "fbxa", dir.filePath(QStringLiteral("mesh.fbx")).toStdString()), aiReturn_SUCCESS)
            << exporter.GetErrorString();
        ASSERT_EQ(
            exporter.Export(source, "gltf2", dir.filePath(QStringLiteral("mesh.gltf")).toStdString()), aiReturn_SUCCESS)
            << exporter.GetErrorString();
    }
    struct Case
    {
        const char* file;
        unsigned triangles;
        unsigned polygons;
    };
    // A quad counts as two triangles and one polygon, so the ply with a quad and a triangle gives
    // 3 and 2. A polygon count of 0 means that it is not checked.
    const Case cases[] = {
        { "udim.obj", 10, 5 }, { "mesh.ply", 3, 2 }, { "mesh.dae", 2, 1 }, { "mesh.fbx", 10, 5 },
        { "mesh.gltf", 10, 0 }, // glTF stores triangles only: its quads arrive already cut
    };
    for (const Case& c : cases) {
        Owner<ResourceScene> scene = load(url(QString::fromLatin1(c.file)));
        const ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        ASSERT_NE(scene->scene(), nullptr) << c.file;
        const Counts ours = countsOf(scene->scene());
        EXPECT_EQ(ours.faces, c.triangles) << c.file;
        int polygons = 0;
        for (const QVector<uint8_t>& starts : scene->polygonStarts())
            for (uint8_t start : starts)
                polygons += start;
        if (c.polygons) {
            EXPECT_EQ(polygons, int(c.polygons)) << c.file;
        }
        QString error;
        EXPECT_TRUE(scene->validateMeshes(&error)) << c.file << ": " << error.toStdString();
        // The tool reads the same file on its own, which gives a second opinion on the import.
        // Only faces and materials are compared, not meshes.
        const QString info = runTool(QStringLiteral("assimp"), { QStringLiteral("info"), dir.filePath(c.file) });
        EXPECT_EQ(reported(info, QStringLiteral("Faces")), int(ours.faces)) << c.file << "\n" << info.toStdString();
        EXPECT_EQ(reported(info, QStringLiteral("Materials")), int(ours.materials)) << c.file << "\n"
                                                                                    << info.toStdString();
    }
}

// A project keeps its scene as "paint/scene.assbin" in its HDF5 file: the scene reads back from there, and
// `assimp info` reads the entry taken out of the project with the counts we wrote.
TEST_F(FormatsFixture, TheProjectCacheReadsBackFromTheHdf5Project)
{
    Owner<ResourceScene> scene = load(url(QStringLiteral("udim.obj")));
    // Copied out under the lock and kept beyond it, so that no read lock of this test is held
    // while the scene is saved.
    Counts written;
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        ASSERT_NE(scene->scene(), nullptr);
        written = countsOf(scene->scene());
    }
    Hdf5Archive project(url(QStringLiteral("project.tlp")), AbstractArchive::ReadWrite);
    ASSERT_TRUE(project.mount());
    const QUrl entry = project.absoluteUrl(QUrl(QStringLiteral("paint/scene.assbin")));
    scene->saveAs(ResourceUrl(entry, nullptr), ResourceSaveOptions(ResourceSaveOptions::SkipMetaData, {}));

    // A second scene object pointed at the entry, so the counts below come from the stored bytes
    // and not from the scene that wrote them.
    Owner<ResourceScene> cached = ownScene(QStringLiteral("cached"), entry);
    cached->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, cached.get());
        ASSERT_NE(cached->scene(), nullptr);
        const Counts read = countsOf(cached->scene());
        EXPECT_EQ(read.meshes, written.meshes);
        EXPECT_EQ(read.faces, written.faces);
        EXPECT_EQ(read.materials, written.materials);
    }

    QByteArray bytes;
    {
        const ArchiveDevice device(&project, entry, QIODevice::ReadOnly);
        ASSERT_TRUE(device.isOpen());
        bytes = device.device()->readAll();
    }
    // The tool opens files on disk and cannot look inside the project, so the entry is copied out
    // first. With -r it does no post-processing and reports what is stored.
    write(QStringLiteral("extracted.assbin"), bytes);
    const QString info = runTool(QStringLiteral("assimp"),
        { QStringLiteral("info"), dir.filePath(QStringLiteral("extracted.assbin")), QStringLiteral("-r") });
    EXPECT_EQ(reported(info, QStringLiteral("Meshes")), int(written.meshes)) << info.toStdString();
    EXPECT_EQ(reported(info, QStringLiteral("Faces")), int(written.faces)) << info.toStdString();
}

} // namespace Qvx::ResourcesTest
