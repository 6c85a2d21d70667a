/*
 * Tests how the address of an export preset becomes a list of output maps. The address leads
 * either to a virtual preset registered with MapExporter, which builds its maps from the channels
 * of a stack, or to a stored preset resource found through the resource registry. The fixture
 * provides a registry with a shelf context on a temporary folder, a document to add stacks to and
 * a capture of the log, where failed lookups show up. Tests typically compare the path patterns of
 * the maps they get. Those that register a preset with the shared MapExporter instance must
 * unregister it, or later tests would see it too.
 */
#include "LogCapture.h"
#include "TestPrinters.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataException.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/tests/TextureSetDocument.h"
#include "export/src/DocChannelsNormalNoAlphaVEP.h"
#include "export/src/DocChannelsNormalWithAlphaVEP.h"
#include "export/src/MapExporter.h"
#include "export/src/PresetLookup.h"
#include "export/src/VirtualExportPreset.h"
#include "resourceexportpreset/src/DataExportPreset.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOrphanage.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "utils/src/MemorySettings.h"
#include "utils/src/TempDirManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qvx;
using DataUtilsTest::TextureSetDocument;

namespace {

// Channel types are single bits and formats are plain numbers. Both travel as ints in (type,
// format) pairs, so swapping the two compiles without an error.
constexpr int kBaseColor = 0x1, kHeight = 0x2, kOpacity = 0x8, kRoughness = 0x80, kMetallic = 0x2000;
constexpr int kNormal = 0x400000, kUser0 = 0x10000;
constexpr int kRgb8 = 0, kL8 = 1;

// The pattern of each map, and "R G B A L" letters of its channels' sources.
QStringList patternsOf(const PresetOutputMaps& maps)
{
    QStringList out;
    for (const PresetOutputMap& map : maps) {
        // No map in these tests may carry a config of its own. This has to be an EXPECT, because
        // the ASSERT macros return without a value and cannot be used in a function that returns a
        // list.
        EXPECT_FALSE(map.config.has_value());
        out << QString::fromStdString(map.map.path);
    }
    return out;
}

QString sourcesOf(const PresetOutputMap& map)
{
    QString letters;
    // The source value is an index into the letters, so 0 to 3 give R, G, B, A and 4 gives L. A
    // grey map with alpha, holding 4 and then 3, reads "LA".
    for (std::size_t i = 0; i < map.map.channels.size(); ++i)
        letters += QLatin1Char("RGBAL"[map.map.channels[i].channelSrc.value]);
    return letters;
}

// Raises a counter while it lives, so that a test can tell when MapExporter destroys a preset. Its
// single map is named after the preset, which shows whose createMaps ran.
class CountingPreset : public VirtualExportPreset
{
public:
    CountingPreset(const QUrl& url, const QString& name, int* alive)
        : VirtualExportPreset(url, name)
        , alive_(alive)
    {
        ++*alive_;
    }
    ~CountingPreset() override { --*alive_; }
    void createMaps(PresetOutputMaps& maps, const Object& stack, const ExportConfig&) override
    {
        maps.clear();
        maps.append({ makeExportMap(MapID(MapIdType::Constant, 1), name(), false, stack), std::nullopt });
    }

private:
    // Not owned. The destructor still writes through it, so the counter must outlive the preset.
    int* alive_;
};

// Shared ground for the tests: an empty shelf on disk, a document without stacks and a data
// context for the roots of stored presets.
struct VirtualPresetsTest : ::testing::Test
{
    VirtualPresetsTest()
        : registry(std::make_unique<ResourcesManager_>())
        , log(QStringLiteral("ExportPreset"))
    {
        // Runs before any test body, because presetOf creates its objects by class name.
        ExportData::registerExportDataClasses();
        shelfArchive
            = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(shelfDir.path()), AbstractArchive::ReadWrite);
        // A constructor cannot use the ASSERT macros, so a failed mount is recorded and the test
        // still goes on.
        EXPECT_TRUE(shelfArchive->mount());
        shelf = registry->createContext(QStringLiteral("shelf"), shelfArchive.get());
    }

    Object stackWith(std::initializer_list<std::pair<int, int>> channels)
    {
        return doc.addStack(doc.material, "Case", channels);
    }
    // A stored preset of `paths`, each map taking the white constant.
    Object presetOf(const QStringList& paths)
    {
        Object root = data.createObject("DataExportPreset");
        for (const QString& path : paths) {
            Object map = data.createObject("DataExportMap");
            // The path is the one value set here; whatever else a map holds stays as createObject
            // made it.
            map.setPrimitive("path", Primitive(path.toStdString()));
            root.appendObject("maps", map);
        }
        return root;
    }

    // Members are destroyed in reverse order, so the temporary folder, declared first, is removed
    // last, after the archive that works on it is gone.
    QTemporaryDir shelfDir;
    std::unique_ptr<ResourcesManager_> registry;
    std::unique_ptr<FileSystemArchive> shelfArchive;
    ResourceContext* shelf = nullptr;
    ExportTest::LogCapture log;
    TextureSetDocument doc;
    DataContext data;
};

} // namespace

// Checks which maps the preset without alpha makes: one per channel in the order the channels were
// added, then the generated normal map, then the mixed AO map.
TEST_F(VirtualPresetsTest, DocumentChannelPresetsExportEveryChannelPlusNormalAndAo)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> channels; // type, format
        int normalConvention; // 0 OpenGL, 1 DirectX
        bool aoMap;
        bool normalMap;
        QStringList patterns;
    };
    // The cases show that a height channel or a normal mesh map is enough to get the generated
    // normal map, and that its suffix follows the document's convention. The AO map appears in the
    // cases that set an AO mesh map. With no channels and no mesh maps the list is empty.
    const Case cases[] = {
        { "full stack, OpenGL",
            { { kBaseColor, kRgb8 }, { kHeight, kL8 }, { kRoughness, kL8 }, { kMetallic, kL8 }, { kNormal, kRgb8 } }, 0,
            true, false,
            { "$textureSet_Base_Color", "$textureSet_Height", "$textureSet_Roughness", "$textureSet_Metallic",
                "$textureSet_Normal", "$textureSet_Normal_OpenGL", "$textureSet_Mixed_AO" } },
        { "full stack, DirectX",
            { { kBaseColor, kRgb8 }, { kHeight, kL8 }, { kRoughness, kL8 }, { kMetallic, kL8 }, { kNormal, kRgb8 } }, 1,
            true, false,
            { "$textureSet_Base_Color", "$textureSet_Height", "$textureSet_Roughness", "$textureSet_Metallic",
                "$textureSet_Normal", "$textureSet_Normal_DirectX", "$textureSet_Mixed_AO" } },
        { "height alone", { { kHeight, kL8 } }, 0, false, false,
            { "$textureSet_Height", "$textureSet_Normal_OpenGL" } },
        { "a normal mesh map", { { kBaseColor, kRgb8 } }, 1, false, true,
            { "$textureSet_Base_Color", "$textureSet_Normal_DirectX" } },
        { "empty", {}, 0, false, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each case keeps the mesh maps and the normal convention of one case
        // out of the next.
        TextureSetDocument fresh;
        Object stack = fresh.addStack(fresh.material, "Case", {});
        for (const auto& [type, format] : c.channels)
            fresh.addChannel(stack, type, format);
        DocumentPresenter(fresh.document).setNormalMapSyscoord(c.normalConvention);
        MaterialPresenter material(fresh.material);
        // The shelf holds no such image. Setting the address in the material is enough for the
        // preset to add the map.
        if (c.aoMap)
            material.setMeshMapUrl(QStringLiteral("resource://shelf/ao.png"), MeshMapUsage_AmbientOcclusion);
        if (c.normalMap)
            material.setMeshMapUrl(QStringLiteral("resource://shelf/normal.png"), MeshMapUsage_Normal);
        // The list starts with a foreign entry to prove that createMaps replaces what it is given.
        // In the empty case nothing is added, so the entry must have been cleared.
        PresetOutputMaps maps { { makeExportMap(MapID(MapIdType::Constant, 0), "left over", false, stack), {} } };
        DocChannelsNormalNoAlphaVEP().createMaps(maps, stack, ExportConfig());
        EXPECT_EQ(patternsOf(maps), c.patterns);
    }
}

// Runs both built-in presets over one stack and compares the channel sources map by map. The three
// channels, the generated normal map and the AO map make five.
TEST_F(VirtualPresetsTest, GreyMapsAreOneChannelAndTheAlphaPresetAddsAlpha)
{
    Object stack = stackWith({ { kOpacity, kL8 }, { kBaseColor, kRgb8 } });
    MaterialPresenter(doc.material)
        .setMeshMapUrl(QStringLiteral("resource://shelf/ao.png"), MeshMapUsage_AmbientOcclusion);
    DocumentPresenter(doc.document).setNormalMapSyscoord(0);
    doc.addChannel(stack, kNormal, kRgb8);
    struct Case
    {
        bool withAlpha;
        QStringList sources; // Opacity, Base_Color, Normal, Normal_OpenGL, Mixed_AO
    };
    // A grey map reads a single L and a colour map reads RGB. The alpha preset appends A to both
    // kinds, giving LA and RGBA, and to the generated maps as well.
    const Case cases[] = {
        { false, { "L", "RGB", "RGB", "RGB", "L" } },
        { true, { "LA", "RGBA", "RGBA", "RGBA", "LA" } },
    };
    for (const Case& c : cases) {
        PresetOutputMaps maps;
        if (c.withAlpha)
            DocChannelsNormalWithAlphaVEP().createMaps(maps, stack, ExportConfig());
        else
            DocChannelsNormalNoAlphaVEP().createMaps(maps, stack, ExportConfig());
        // Fatal on purpose: the next check indexes the list, which must not be empty.
        ASSERT_EQ(maps.size(), 5) << c.withAlpha;
        EXPECT_EQ(maps[0].map.path, "$textureSet_Opacity");
        QStringList sources;
        for (const PresetOutputMap& map : maps)
            sources << sourcesOf(map);
        EXPECT_EQ(sources, c.sources) << c.withAlpha;
    }
}

// The space in the user name becomes an underscore in the pattern, so "Dirt mask" gives
// "$textureSet_Dirt_mask" in place of a name made from the channel type.
TEST_F(VirtualPresetsTest, AUserChannelIsNamedByItsUserName)
{
    Object stack = stackWith({});
    doc.addChannel(stack, kUser0, kL8, "Dirt mask");
    PresetOutputMaps maps;
    DocChannelsNormalNoAlphaVEP().createMaps(maps, stack, ExportConfig());
    EXPECT_EQ(patternsOf(maps), QStringList { "$textureSet_Dirt_mask" });
}

// presetOutputMaps catches the DataException, logs its message and returns the list as the preset
// left it, so the map appended before the throw survives.
TEST_F(VirtualPresetsTest, ADataFailureInAPresetKeepsTheMapsMadeSoFar)
{
    // A preset that fails half-way, as one reading damaged document data does.
    class FailingPreset : public VirtualExportPreset
    {
    public:
        using VirtualExportPreset::VirtualExportPreset;
        void createMaps(PresetOutputMaps& maps, const Object& stack, const ExportConfig&) override
        {
            maps.append({ makeExportMap(MapID(MapIdType::Constant, 0), "made first", false, stack), std::nullopt });
            throw DataException("DataPrimitive: type mismatch");
        }
    };
    const QUrl url("export-preset-generator://failing");
    // presetOutputMaps receives just an address and looks it up in the shared instance, so a local
    // MapExporter would not do here.
    MapExporter::instance()->registerVirtualPreset(std::make_unique<FailingPreset>(url, "failing"));
    const PresetOutputMaps maps = presetOutputMaps(url, stackWith({}), ExportConfig());
    // Unregistered before the checks, so that the shared instance is clean again whatever they
    // find. The maps are values and do not need the preset any more.
    MapExporter::instance()->unregisterVirtualPreset(url);
    EXPECT_EQ(patternsOf(maps), QStringList { "made first" });
    EXPECT_EQ(log.debugErrors(), QStringList { "DataPrimitive: type mismatch" });
}

TEST_F(VirtualPresetsTest, TheServiceHoldsBothDocumentChannelPresetsInUrlOrder)
{
    // A service of its own, not the shared instance, so the result cannot depend on presets that
    // other tests registered. The two built-in ones are there from construction.
    MapExporter service;
    const QMap<QUrl, VirtualExportPreset*> presets = service.virtualPresets();
    // QMap keeps its keys sorted, so "no-alpha" comes before "with-alpha" whatever the order of
    // registration. The first() and last() calls below rely on that.
    ASSERT_EQ(presets.keys(),
        (QList<QUrl> { QUrl("export-preset-generator://doc-channel-normal-no-alpha"),
            QUrl("export-preset-generator://doc-channel-normal-with-alpha") }));
    EXPECT_EQ(presets.first()->name(), "Document channels + Normal + AO (No Alpha)");
    EXPECT_EQ(presets.last()->name(), "Document channels + Normal + AO (With Alpha)");
    for (VirtualExportPreset* preset : presets) {
        // The built-in presets name no formats, and their hooks before and after the export report
        // success even for an empty path and no maps.
        MemorySettings settings;
        EXPECT_EQ(preset->supportedFormats(), QStringList());
        EXPECT_TRUE(preset->beforeExport(QString(), {}, settings));
        EXPECT_TRUE(preset->afterExport(QString(), {}, settings));
    }
}

// Registering an address twice keeps the first preset and destroys the second. The counter of live
// presets follows this: 1 after both registrations, 0 after the removal.
TEST_F(VirtualPresetsTest, TheFirstPresetOfAUrlStaysUntilItIsUnregistered)
{
    MapExporter service;
    int alive = 0;
    const QUrl url("export-preset-generator://gltf");
    service.registerVirtualPreset(std::make_unique<CountingPreset>(url, "first", &alive));
    service.registerVirtualPreset(std::make_unique<CountingPreset>(url, "second", &alive));
    EXPECT_EQ(alive, 1); // the second one is gone at once
    // The map is a copy, but its values are plain pointers. The entry for this address must not be
    // followed once the preset is unregistered below.
    const QMap<QUrl, VirtualExportPreset*> snapshot = service.virtualPresets();
    ASSERT_TRUE(snapshot.contains(url));
    EXPECT_EQ(snapshot.value(url)->name(), "first");
    // Keys sort by address and "gltf" comes after "doc-", so the built-in presets take positions 0
    // and 1.
    EXPECT_EQ(snapshot.keys().indexOf(url), 2); // after the two document-channel presets
    service.unregisterVirtualPreset(url);
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(service.virtualPresets().contains(url));
    service.unregisterVirtualPreset(url); // nothing left to remove
    EXPECT_EQ(service.virtualPresets().size(), 2);
}

TEST_F(VirtualPresetsTest, APresetUrlGivesItsMapsOrAMessage)
{
    Object stack = stackWith({ { kBaseColor, kRgb8 } });
    int alive = 0;
    const QUrl gltf("export-preset-generator://gltf");
    MapExporter::instance()->registerVirtualPreset(std::make_unique<CountingPreset>(gltf, "gltf maps", &alive));
    // Unregisters the preset on every way out of the test, including the early return of a failed
    // ASSERT. It is declared after the counter and so destroyed before it, while the preset's
    // destructor can still count down.
    struct Unregister
    {
        QUrl url;
        ~Unregister() { MapExporter::instance()->unregisterVirtualPreset(url); }
    } unregister { gltf };

    EXPECT_EQ(patternsOf(presetOutputMaps(gltf, stack, ExportConfig())), QStringList { "gltf maps" });
    EXPECT_EQ(patternsOf(presetOutputMaps(QUrl(DocChannelsNormalNoAlphaVEP::kUrl), stack, ExportConfig())),
        QStringList { "$textureSet_Base_Color" });
    // Checked before the unknown addresses are tried, because the captured messages pile up over
    // the test.
    EXPECT_EQ(log.debugErrors(), QStringList());

    // One address is well formed but not registered, the other is no preset address at all. Both
    // give an empty list and the same message.
    for (const QString& unknown :
        { QStringLiteral("export-preset-generator://nothing"), QStringLiteral("not a url") }) {
        EXPECT_TRUE(presetOutputMaps(QUrl(unknown), stack, ExportConfig()).isEmpty());
        ASSERT_FALSE(log.debugErrors().isEmpty());
        // The expected text goes through QUrl as well, since the message shows the address as QUrl
        // prints it, which need not equal the typed string.
        EXPECT_EQ(log.debugErrors().last(),
            QStringLiteral("Unknown virtual export preset %1.").arg(QUrl(unknown).toString()));
    }
}

TEST_F(VirtualPresetsTest, AStoredPresetGivesACopyOfItsMaps)
{
    Owner<ResourceExportPreset> stored = ownResource(new ResourceExportPreset(
        QStringLiteral("mine.tlexp"), presetOf({ "$mesh_$textureSet_color", "$mesh_rough" }), shelf));
    const QUrl url("resource://shelf/mine.tlexp");
    EXPECT_EQ(findExportPreset(url), stored.get());
    const PresetOutputMaps maps = presetOutputMaps(url, stackWith({}), ExportConfig());
    EXPECT_EQ(patternsOf(maps), (QStringList { "$mesh_$textureSet_color", "$mesh_rough" }));
    EXPECT_EQ(log.debugErrors(), QStringList());
    EXPECT_EQ(findSceneResourceByUrl(ResourceUrl(url, nullptr)), nullptr); // a preset is no scene
}

TEST_F(VirtualPresetsTest, AStoredPresetOfAnotherClassIsLoggedAndGivesNoMap)
{
    // The root is a DataExportMap where a DataExportPreset is expected. The typed access fails,
    // and presetOutputMaps turns that into a log entry and an empty list.
    Owner<ResourceExportPreset> stored
        = ownResource(new ResourceExportPreset(QStringLiteral("odd.tlexp"), data.createObject("DataExportMap"), shelf));
    EXPECT_TRUE(presetOutputMaps(QUrl("resource://shelf/odd.tlexp"), stackWith({}), ExportConfig()).isEmpty());
    EXPECT_EQ(log.debugErrors(), QStringList { "Bad typed access : invalid type" });
}

// Follows the lookup of an address with a version: first the copy saved in the project, restored
// into the orphanage, then the unversioned preset of the same path, and null when neither exists.
TEST_F(VirtualPresetsTest, AVersionedPresetComesFromTheProjectCacheOrTheUnversionedOne)
{
    TempDirManager_::createInstance(false);
    // Declared before the orphanage and so destroyed after it, which keeps the temporary folders
    // available for as long as the orphanage lives.
    struct DropTemp
    {
        ~DropTemp() { TempDirManager_::destroyInstance(); }
    } dropTemp;
    std::unique_ptr<ResourceOrphanage> orphanage = ResourceOrphanage::create();

    // A project folder carrying the version data of a preset that is not registered here.
    QTemporaryDir projectDir;
    FileSystemArchive project(QUrl::fromLocalFile(projectDir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(project.mount());
    ResourceContext* projectContext = registry->createContext(QStringLiteral("project"), &project);
    const Object cached = presetOf({ "$mesh_from_cache" });
    // The version is computed from the preset's content, and the same text names the saved file
    // and ends the address below. That is how the lookup finds the copy.
    const QByteArray version = ResourceExportPreset::versionOf(cached);
    {
        // The inner block ends the owner's life before the lookups start, so that they have to go
        // by the data saved in the project.
        Owner<ResourceExportPreset> saved
            = ownResource(new ResourceExportPreset(QStringLiteral("tmp"), cached, projectContext));
        saved->save(
            ResourceUrl(QStringLiteral("/resources/") + QString::fromLatin1(version), projectContext), QString());
    }
    const QUrl versioned(QStringLiteral("resource://shelf/mine.tlexp?version=") + QString::fromLatin1(version));

    ResourceExportPreset* restored = findExportPreset(versioned);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->isOutdated());
    // The restored preset belongs to the orphanage's context, not to the shelf that its address
    // names.
    EXPECT_EQ(restored->resourceUrl().absolute().authority(), orphanage->context()->fullName());
    EXPECT_EQ(
        patternsOf(presetOutputMaps(versioned, stackWith({}), ExportConfig())), QStringList { "$mesh_from_cache" });
    // A second lookup must return the same object. Restoring again would give a second orphan,
    // which the count below rules out.
    EXPECT_EQ(findExportPreset(versioned), restored); // restored once
    EXPECT_EQ(orphanage->orphanCount(), 1);
    // The non-restoring forms never make one.
    const QUrl otherVersion("resource://shelf/mine.tlexp?version=0000.tlexp");
    EXPECT_EQ(findExportPresetByUrlWithoutRestore(ResourceUrl(otherVersion, nullptr), 1), nullptr);
    EXPECT_EQ(findExportPresetByUrlWithoutRestore(QUrl("/mine.tlexp"), shelf, 1), nullptr);

    // No copy of that version anywhere: the preset of the same path is used.
    EXPECT_EQ(findExportPreset(otherVersion), nullptr);
    Owner<ResourceExportPreset> current
        = ownResource(new ResourceExportPreset(QStringLiteral("mine.tlexp"), presetOf({ "$mesh_current" }), shelf));
    EXPECT_EQ(findExportPreset(otherVersion), current.get());
    EXPECT_EQ(findExportPresetByUrlWithoutRestore(QUrl("/mine.tlexp"), shelf, 0), current.get());
    EXPECT_EQ(
        patternsOf(presetOutputMaps(otherVersion, stackWith({}), ExportConfig())), QStringList { "$mesh_current" });
    // Falling back to the current preset makes no orphan, so the count is still the one from the
    // restored copy.
    EXPECT_EQ(orphanage->orphanCount(), 1);
}
