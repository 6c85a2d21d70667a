// The first layers of a texture set made for a glTF material: glTF files and their images written here (one
// triangle, one material), imported through the scene resource, then the layers, sources and project images
// that the import makes from them.

#include "painteditor/src/SceneMaterialImport.h"

#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectSettings.h"
#include "log/src/LogManager.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/SceneSynchronizer.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "utils/src/TempDirManager.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace Qvx::test {
namespace {

// Given both to the texture set and to the scene's material "skin"; the import pairs them by this
// number.
constexpr quint64 kUid = 77;

// One triangle with positions and UVs, as a base64 data URI.
QJsonObject triangleBuffers(QJsonObject gltf)
{
    // Fifteen floats: three positions of three, then three UV pairs. That is 36 bytes and 24
    // bytes, which the two buffer views must repeat.
    const float data[] = { 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1 };
    const QByteArray bytes(reinterpret_cast<const char*>(data), sizeof(data));
    gltf["buffers"] = QJsonArray { QJsonObject { { "byteLength", bytes.size() },
        { "uri", QString("data:application/octet-stream;base64," + bytes.toBase64()) } } };
    gltf["bufferViews"] = QJsonArray { QJsonObject { { "buffer", 0 }, { "byteOffset", 0 }, { "byteLength", 36 } },
        QJsonObject { { "buffer", 0 }, { "byteOffset", 36 }, { "byteLength", 24 } } };
    // Both accessors read floats. glTF requires min and max for positions, and they must match the
    // data above; the UV accessor may go without.
    gltf["accessors"]
        = QJsonArray { QJsonObject { { "bufferView", 0 }, { "componentType", 5126 }, { "count", 3 }, { "type", "VEC3" },
                           { "min", QJsonArray { 0, 0, 0 } }, { "max", QJsonArray { 1, 1, 0 } } },
              QJsonObject { { "bufferView", 1 }, { "componentType", 5126 }, { "count", 3 }, { "type", "VEC2" } } };
    // The primitive refers to material 0, so the caller has to add one material to the returned
    // object.
    gltf["meshes"] = QJsonArray { QJsonObject { { "primitives",
        QJsonArray { QJsonObject {
            { "attributes", QJsonObject { { "POSITION", 0 }, { "TEXCOORD_0", 1 } } }, { "material", 0 } } } } } };
    gltf["nodes"] = QJsonArray { QJsonObject { { "mesh", 0 } } };
    gltf["scenes"] = QJsonArray { QJsonObject { { "nodes", QJsonArray { 0 } } } };
    gltf["scene"] = 0;
    gltf["asset"] = QJsonObject { { "version", "2.0" } };
    return gltf;
}

// Which images the material refers to. The base format decides whether there is an alpha channel
// to import, and the number of red texels whether the packed map carries any occlusion.
struct Maps
{
    const char* name;
    QImage::Format baseFormat; // Format_Invalid: no base colour map
    int ormRedTexels; // -1: no packed map; else that many non-zero red texels in a 1024 x 1024 map
    bool emissive;
    // The URI as written in the glTF file, percent-encoded; the file on disk gets the decoded
    // name.
    const char* baseFile;
};

struct Factors
{
    // The name becomes the end of the test's name, so it has to keep to letters and digits.
    const char* name;
    bool given;
};

// A test writes a glTF file and its images into dir, loads it as a scene resource, runs the import
// into textureSet and then reads the outcome back with labels() and sources(). The texture set
// starts with one layer, "Layer 1". SetUp creates the temporary folder manager, the resource
// manager and the project in the order in which they are needed, and TearDown takes them down
// explicitly in reverse.
class SceneMaterialImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        K7AppState::resetInstance();
        // Images made in memory are written to the temporary folder.
        TempDirManager_::createInstance(false);
        // The manager has to exist before its current folder can be asked for; that folder is then
        // mounted as a writable archive.
        const std::optional<QString> temp = TempDirManager_::instance()->currentRoot()->path();
        ASSERT_TRUE(temp);
        tempFolder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(*temp), AbstractArchive::ReadWrite);
        ASSERT_TRUE(tempFolder->mount());
        if (!ResourcesManager::instance())
            manager = std::make_unique<ResourcesManager>();
        capture = std::make_unique<GlobalRecorder>();
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        project = std::make_unique<K7PaintProject>(
            QStringLiteral("import"), &projectSettings, K7PaintProject::NewProject {});
        // The uid and the name are those of the glTF material, and the uid is what a later test
        // changes to break the match.
        textureSet = createMaterial(context, kUid, "skin", QSize(10, 10));
        context.setRoot(context.createObject("DataDocument"));
        context.root().appendObject("materials", textureSet);
    }
    void TearDown() override
    {
        // The scene and the project go first, then the resource manager, the mounted archive and
        // last the temporary folder itself. Left to the members' destructors, they would go after
        // destroyInstance() had already run.
        scene = Owner<ResourceScene>();
        project.reset();
        K7AppState::resetInstance();
        manager.reset();
        tempFolder.reset();
        TempDirManager_::destroyInstance();
    }

    // PNG, or PPM for names ending so (three channels as they are stored).
    void writeImage(const QString& name, const QImage& image)
    {
        // PPM stores three channels of colour and no alpha, so an image read back from it is plain
        // RGB.
        ASSERT_TRUE(image.save(dir.filePath(name), name.endsWith(".ppm") ? "PPM" : "PNG"));
    }

    // The glTF file `file` with the maps of `maps` and, when `factors`, every factor of the material.
    void writeGltf(const QString& file, const Maps& maps, bool factors)
    {
        QJsonArray images;
        QJsonObject pbr, material { { "name", "skin" } };
        // Returns a reference to the image just appended. The index can serve as a texture index
        // because the textures are written below one for one with the images.
        const auto texture = [&images](const QString& uri) {
            images.append(QJsonObject { { "uri", uri } });
            return QJsonObject { { "index", images.size() - 1 } };
        };
        if (maps.baseFormat != QImage::Format_Invalid) {
            QImage base(4, 4, maps.baseFormat);
            // The half-transparent alpha survives only in a format that has an alpha channel; with
            // RGB888 it is dropped.
            base.fill(QColor(200, 100, 50, 128));
            // For "my%20base.png" the file written is "my base.png", while the glTF keeps the
            // encoded form.
            writeImage(QUrl::fromPercentEncoding(maps.baseFile), base);
            pbr["baseColorTexture"] = texture(QString::fromLatin1(maps.baseFile));
        }
        if (maps.ormRedTexels >= 0) {
            QImage orm(1024, 1024, QImage::Format_RGB888);
            // glTF keeps roughness in green and metalness in blue. Red starts at 0 everywhere,
            // which counts as no occlusion.
            orm.fill(QColor(0, 120, 240));
            for (int t = 0; t < maps.ormRedTexels; ++t)
                orm.setPixelColor(700 + t, 900, QColor(5, 120, 240));
            writeImage("orm.png", orm);
            pbr["metallicRoughnessTexture"] = texture("orm.png");
        }
        if (maps.emissive) {
            QImage glow(4, 4, QImage::Format_RGB32);
            glow.fill(Qt::yellow);
            writeImage("glow.png", glow);
            material["emissiveTexture"] = texture("glow.png");
        }
        if (factors) {
            // These factors all differ from the glTF defaults, so none can be taken for a value
            // that was left out.
            pbr["baseColorFactor"] = QJsonArray { 0.5, 0.25, 1.0, 0.75 };
            pbr["roughnessFactor"] = 0.25;
            pbr["metallicFactor"] = 0.5;
            material["emissiveFactor"] = QJsonArray { 1.0, 0.5, 0.0 };
        }
        // QJsonObject is copied on assignment, so pbr has to be complete before it is stored in
        // the material.
        material["pbrMetallicRoughness"] = pbr;
        QJsonObject gltf = triangleBuffers({});
        gltf["materials"] = QJsonArray { material };
        // glTF does not allow empty arrays here, so without maps both "images" and "textures" are
        // left out.
        if (!images.isEmpty()) {
            gltf["images"] = images;
            QJsonArray textures;
            for (int i = 0; i < images.size(); ++i)
                textures.append(QJsonObject { { "source", i } });
            gltf["textures"] = textures;
        }
        // The file is closed when it goes out of scope, so the whole text is on disk before
        // loadScene() reads it.
        QFile out(dir.filePath(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(gltf).toJson());
    }

    // Loads the scene of `file`, its origin given as `origin` (the file itself when empty).
    void loadScene(const QString& file, const QString& origin = QString())
    {
        const QUrl url = QUrl::fromLocalFile(dir.filePath(file));
        scene = ownScene(QStringLiteral("scene"), url);
        ASSERT_TRUE(scene);
        scene->setMetaData(
            MetaDataKeys::originUrl(), origin.isEmpty() ? url : QUrl::fromLocalFile(dir.filePath(origin)));
        // The table gives the material named "skin" the uid kUid. It has to be set before load(),
        // which applies it to the imported materials.
        scene->setLoadOptions(ResourceScene::IMPORT_NORMALIZED, 0, { { QByteArray("skin"), kUid } });
        scene->load();
        ASSERT_TRUE(scene->isLoaded());
    }

    Object items() const { return MaterialPresenter(textureSet).usedStack().getObject("stack"); }
    // Labels come in stack order from index 0; layers made by the import stand before the "Layer
    // 1" that was there already.
    QStringList labels() const
    {
        QStringList names;
        const Object list = items();
        for (size_t i = 0, n = list.arraySize("items"); i < n; ++i)
            names << QString::fromStdString(list.getObjectAt("items", int(i)).getPrimitive("label").stringValue());
        return names;
    }
    // Channel type to the name and pixel format of the project image of each imported source.
    std::string sources() const
    {
        // The map sorts by channel number, so the text does not depend on the order of the
        // sources. Two sources with the same channels would show up as one.
        std::map<unsigned, std::string> found;
        // The imported sources belong to the first action of the first layer, so this is
        // meaningful only after an import that made layers.
        const Object fill = items().getObjectAt("items", 0).getObject("actions").getObjectAt("items", 0);
        for (size_t i = 0, n = fill.arraySize("sources"); i < n; ++i) {
            const Object source = fill.getObjectAt("sources", int(i));
            // A source stores only the address of its image. The image is found by comparing that
            // address, as text, with those of the resources the manager knows.
            const QString url
                = QString::fromStdString(source.getObject("bitmap").getPrimitive("urlToBitmapRes").stringValue());
            ResourceImage* image = nullptr;
            for (AbstractResource* resource : ResourcesManager::instance()->resources())
                if (QString::fromStdString(AbstractResource::resourceUrl(resource).toStdString()) == url)
                    image = qobject_cast<ResourceImage*>(resource);
            // A source whose image can't be found stays in the text as an empty name with format
            // -1, so it fails the comparison instead of vanishing.
            int format = -1;
            QString name;
            if (image) {
                name = image->name();
                // The read lock is held while the surface is looked at and released at the end of
                // the block.
                ResourceLockGuard lock(ResourceLockGuard::Read, image);
                if (image->surface())
                    format = int(image->surface()->format());
            }
            found[source.getPrimitive("channelTypes").uint32Value()]
                = name.toStdString() + ":" + std::to_string(format);
        }
        std::string text;
        for (const auto& [channel, image] : found)
            text += std::to_string(channel) + "=" + image + " ";
        return text;
    }

    std::unique_ptr<ResourcesManager> manager;
    std::unique_ptr<FileSystemArchive> tempFolder;
    // Declared before the archive that is mounted on it, so the archive is gone before the
    // directory is deleted.
    QTemporaryDir dir;
    std::unique_ptr<FileSystemArchive> folder;
    std::unique_ptr<GlobalRecorder> capture;
    // The project is given a pointer to these settings, so they are declared before it and outlive
    // it.
    ProjectSettings projectSettings;
    std::unique_ptr<K7PaintProject> project;
    DataContext context;
    Object textureSet;
    Owner<ResourceScene> scene;
};

// Checks the property keys that assimp produces, apart from the import itself. If the importer
// files a map or a factor under another key, this test names the key, where the table tests would
// just show missing layers.
TEST_F(SceneMaterialImportTest, TheImporterFilesTheMaterialAsTheImportReadsIt)
{
    writeGltf("probe.gltf", { "all", QImage::Format_RGBA64, 1, true, "base.png" }, true);
    loadScene("probe.gltf");
    const aiScene* imported = scene->scene();
    ASSERT_NE(imported, nullptr);
    const aiMaterial* material = nullptr;
    for (unsigned i = 0; i < imported->mNumMaterials; ++i)
        if (imported->mMaterials[i]->GetName() == aiString("skin"))
            material = imported->mMaterials[i];
    ASSERT_NE(material, nullptr);
    // A key alone is not enough: the texture files share "$tex.file" and differ in their semantic.
    // The packed metallic-roughness map is expected under the unknown type.
    std::set<std::pair<std::string, unsigned>> keys;
    std::string listing;
    for (unsigned i = 0; i < material->mNumProperties; ++i) {
        const aiMaterialProperty* p = material->mProperties[i];
        keys.insert({ p->mKey.C_Str(), p->mSemantic });
        listing += std::string(p->mKey.C_Str()) + "/" + std::to_string(p->mSemantic) + " ";
    }
    // Puts the full list of properties in the test report, also when the test passes.
    RecordProperty("properties", listing);
    for (const auto& key :
        std::vector<std::pair<std::string, unsigned>> { { "$mat.uid", 0 }, { "$tex.file", aiTextureType_DIFFUSE },
            { "$tex.file", aiTextureType_UNKNOWN }, { "$tex.file", aiTextureType_EMISSIVE },
            { "$mat.roughnessFactor", 0 }, { "$mat.metallicFactor", 0 }, { "$clr.emissive", 0 } })
        EXPECT_TRUE(keys.count(key)) << key.first << "/" << key.second << " in " << listing;
    // The base colour factor may be filed under either key, and one of them is enough.
    EXPECT_TRUE(keys.count({ "$clr.diffuse", 0 }) || keys.count({ "$clr.base", 0 })) << listing;
}

// One row of the table: what is written to the glTF file and what the import should make of it.
// When fewer than two labels are expected, the sources are not compared.
struct ImportCase
{
    Maps maps;
    Factors factors;
    QStringList labels;
    // Channel type = the stored image's name : pixel format, by ascending channel.
    std::string sources;
};

// googletest finds this through the argument's namespace, so it must stay in the same one as
// ImportCase; a failing case is then printed by its names.
void PrintTo(const ImportCase& c, std::ostream* out)
{
    *out << c.maps.name << "_" << c.factors.name;
}

class SceneMaterialImportTable : public SceneMaterialImportTest, public ::testing::WithParamInterface<ImportCase>
{
};

TEST_P(SceneMaterialImportTable, TheMapsBecomeSourcesAndTheFactorsAMultiplyLayer)
{
    const ImportCase& c = GetParam();
    writeGltf("mesh.gltf", c.maps, c.factors.given);
    loadScene("mesh.gltf");
    importSceneMaterialLayers(textureSet, scene.get(), project.get());
    EXPECT_EQ(labels(), c.labels);
    // Without imported layers there is no fill to read sources from and no multiply layer at index
    // 1.
    if (c.labels.size() < 2)
        return;
    EXPECT_EQ(sources(), c.sources);
    const Object multiply = items().getObjectAt("items", 1);
    // One Multiply entry per factor channel, the lowest bit inserted first and so ending last.
    std::vector<unsigned> order;
    // Reads at most the first five entries, one for each factor channel. A shorter list leaves
    // order short, and the comparison below then fails instead of reading past the end.
    for (size_t i = 0, n = std::min<size_t>(5, multiply.arraySize("perChannelBlending")); i < n; ++i) {
        const Struct entry = multiply.getStructAt("perChannelBlending", int(i));
        EXPECT_EQ(entry.getPrimitive("blendingMode").enumValue().value, 4);
        order.push_back(entry.getPrimitive("channelTypes").uint32Value());
    }
    // In the decimal form of the source strings these are 8192 metallic, 128 roughness, 16
    // emissive, 8 opacity and 1 base colour. Each insertion goes to the front, so the lowest bit,
    // inserted first, stands last.
    EXPECT_EQ(order, (std::vector<unsigned> { 0x2000, 0x80, 0x10, 0x8, 0x1 }));
}

// In the first case an RGB base gives no opacity source and an all-zero red channel no occlusion
// source. In the second the alpha channel adds opacity (8), one red texel is enough for occlusion
// (8388608), and the image names use the decoded "my base". In the third, factors without any map
// make no layers at all. The expected source texts end with a space because sources() puts one
// after every entry.
INSTANTIATE_TEST_SUITE_P(Maps, SceneMaterialImportTable,
    ::testing::Values(ImportCase { { "Rgb8AndBlackOcclusion", QImage::Format_RGB888, 0, false, "base.ppm" },
                          { "Factors", true }, { "Imported textures", "Multiply factors", "Layer 1" },
                          "1=base_basecolor:5 128=orm_roughness:1 8192=orm_metallic:1 " },
        ImportCase { { "Rgba16AndOneOcclusionTexel", QImage::Format_RGBA64, 1, true, "my%20base.png" },
            { "Factors", true }, { "Imported textures", "Multiply factors", "Layer 1" },
            "1=my base_basecolor:10 8=my base_opacity:7 16=glow:6 128=orm_roughness:1 8192=orm_metallic:1 "
            "8388608=orm_ambientOcclusion:1 " },
        ImportCase { { "NoMaps", QImage::Format_Invalid, -1, false, "" }, { "Factors", true }, { "Layer 1" }, "" }),
    [](const ::testing::TestParamInfo<ImportCase>& info) {
        // googletest accepts letters, digits and underscores here, and the joined names must be
        // unique; the first one is "Rgb8AndBlackOcclusionFactors".
        return std::string(info.param.maps.name) + info.param.factors.name;
    });

TEST_F(SceneMaterialImportTest, OnlyGltfOriginsOfAnyCaseAndTheTextureSetsOwnMaterialAreRead)
{
    writeGltf("mesh.gltf", { "base", QImage::Format_RGB888, -1, false, "base.png" }, true);
    // The loaded scene is the same glTF with its map and factors, but its origin ends in .glb, and
    // that alone stops the import. The origin file need not exist for this.
    loadScene("mesh.gltf", "mesh.glb");
    importSceneMaterialLayers(textureSet, scene.get(), project.get());
    EXPECT_EQ(labels(), QStringList { "Layer 1" });

    // The copy lies in the same folder, so its relative image address still leads to base.png.
    ASSERT_TRUE(QFile::copy(dir.filePath("mesh.gltf"), dir.filePath("MESH.GLTF")));
    loadScene("MESH.GLTF");
    // A texture set of another scene material gets nothing.
    textureSet.setPrimitive("sceneMaterialUID", Primitive(uint64_t(kUid + 1)));
    importSceneMaterialLayers(textureSet, scene.get(), project.get());
    EXPECT_EQ(labels(), QStringList { "Layer 1" });
    textureSet.setPrimitive("sceneMaterialUID", Primitive(uint64_t(kUid)));
    // The same call on the same scene now adds the layers, which shows that the uid was what held
    // it back before.
    importSceneMaterialLayers(textureSet, scene.get(), project.get());
    EXPECT_EQ(labels(), (QStringList { "Imported textures", "Multiply factors", "Layer 1" }));
}

TEST_F(SceneMaterialImportTest, TheSynchroniserHookImportsWithTheCurrentSceneAndProject)
{
    writeGltf("mesh.gltf", { "base", QImage::Format_RGBA64, -1, false, "base.png" }, true);
    loadScene("mesh.gltf");
    ResourceScene* current = nullptr;
    // The hook is given functions instead of pointers and asks them at each call, so it follows a
    // scene that is loaded or replaced after the hook was made.
    const auto hook = sceneMaterialLayersHook([&current] { return current; }, [this] { return project.get(); });
    // There is no current scene yet, so the call changes nothing and does not fail. The empty
    // SceneMaterial is enough in both calls: the material is found through the texture set's uid.
    hook(textureSet, SceneMaterial {});
    EXPECT_EQ(labels(), QStringList { "Layer 1" });
    current = scene.get();
    hook(textureSet, SceneMaterial {});
    EXPECT_EQ(labels(), (QStringList { "Imported textures", "Multiply factors", "Layer 1" }));
    // The alpha of the RGBA64 map becomes a separate opacity image. The emissive factor adds no
    // source, since sources come from maps alone.
    EXPECT_EQ(sources(), "1=base_basecolor:10 8=base_opacity:7 ");
}

TEST_F(SceneMaterialImportTest, AMissingOrGreyMapIsReportedAndTheOthersStillImport)
{
    writeGltf("mesh.gltf", { "all", QImage::Format_RGB888, 0, true, "base.png" }, true);
    // The glTF file still names both images. One is now missing, and the other is overwritten
    // below with a single-channel picture in place of the packed RGB one.
    ASSERT_TRUE(QFile::remove(dir.filePath("base.png")));
    QImage grey(4, 4, QImage::Format_Grayscale8);
    grey.fill(90);
    writeImage("orm.png", grey);
    loadScene("mesh.gltf");
    // Empties the recorder, so that messages from loading the scene can't be taken for messages of
    // the import.
    capture->recorder->taken();
    importSceneMaterialLayers(textureSet, scene.get(), project.get());
    QString log;
    for (const Recorded& entry : capture->recorder->taken())
        if (entry.channel == QLatin1String("Load textures from scene"))
            log += entry.message + '\n';
    // The message goes on with a reason after the colon, so the test looks for the beginning and
    // leaves the rest open.
    EXPECT_TRUE(log.contains(QStringLiteral("The loading of the packed diffuse/opacity image %1 has failed: ")
                                 .arg(dir.filePath("base.png"))))
        << log.toStdString();
    EXPECT_TRUE(log.contains(
        QStringLiteral("The packed AO/Roughness/Metallic image %1 must be a RGB texture").arg(dir.filePath("orm.png"))))
        << log.toStdString();
    EXPECT_EQ(labels(), (QStringList { "Imported textures", "Multiply factors", "Layer 1" }));
    // Of the three maps only the emissive one yields a source, and it is enough for both layers to
    // be made.
    EXPECT_EQ(sources(), "16=glow:6 ");
}

} // namespace
} // namespace Qvx::test
