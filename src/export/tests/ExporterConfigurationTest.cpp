/*
 * Checks how the exporter's settings are defaulted, loaded, upgraded, changed and saved. A
 * configuration built without a project starts from defaults and counts as modified; one built on
 * a project loads the entry stored in its file. The fixture writes such entries directly, so tests
 * can plant old or odd values, and saved files are read back by a separate Python script or a
 * reopened project. A project has to be written and its archive closed before it is opened, and it
 * outlives the configurations built on it.
 */
#include "export/src/ExporterConfiguration.h"

#include "LogCapture.h"
#include "TestPrinters.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "data/src/DataContext.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "resourceexportpreset/src/DataExportPreset.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qvx;

namespace {

struct ExporterConfigurationTest : ::testing::Test
{
    ExporterConfigurationTest()
        : registry(std::make_unique<ResourcesManager_>())
    {
        // The project sits in a subfolder so that its parent, still inside the temporary
        // directory, can serve as a path outside the project folder.
        projectPath = dir.filePath(QStringLiteral("P/project.tlp"));
        QDir().mkpath(dir.filePath(QStringLiteral("P")));
    }

    // A project file whose exporter entry holds `values` as they are.
    void writeProject(const QMap<QString, QVariant>& values)
    {
        // The archive is local, so it is gone before a caller opens the same file as a project. A
        // failed ASSERT returns from this helper, not from the test that called it.
        Hdf5Archive archive(QUrl::fromLocalFile(projectPath), AbstractArchive::ReadWrite);
        ASSERT_TRUE(archive.mount());
        MemorySettings store;
        // Going through a plain settings store bypasses ExporterConfiguration, which lets tests
        // store version 1 values or none at all.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            store.setValue(it.key(), it.value());
        ProjectEntry entry = IProjectDocument::createEntry(&archive, ExporterConfiguration::entryName());
        store.save(entry.device());
        entry.commit();
    }
    // `document` saved into a new project file at `path`.
    static void saveTo(ExporterConfiguration& document, const QString& path, bool asTemplate = false)
    {
        // Saves without calling markSaved, which a test has to do itself while its archive is
        // still mounted. The archive closes on return, so the file can then be opened by another
        // reader.
        Hdf5Archive archive(QUrl::fromLocalFile(path), AbstractArchive::ReadWrite);
        ASSERT_TRUE(archive.mount());
        if (asTemplate)
            document.saveAsTemplate(&archive, nullptr, Object());
        else
            document.save(nullptr, &archive);
    }
    std::unique_ptr<K7PaintProject> openProject(const QString& path)
    {
        // The caller owns the project and must keep it alive for as long as a configuration uses
        // it.
        return std::make_unique<K7PaintProject>(openArchive(path), nullptr);
    }
    static QJsonObject readEntry(const QString& path)
    {
        // Returns the entry as the script's JSON, keyed by setting. If the script fails, its
        // output does not parse and the result is an empty object, so later comparisons fail too.
        QProcess reader;
        reader.start(
            QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/read_exporter_ini.py"), path });
        // Gives the script up to 60 seconds; the wait also returns false when the process could
        // not be started.
        EXPECT_TRUE(reader.waitForFinished(60000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    }

    // Declared first and so destroyed last: the folder is removed after the registry is gone.
    QTemporaryDir dir;
    std::unique_ptr<ResourcesManager_> registry;
    QString projectPath;
};

} // namespace

TEST_F(ExporterConfigurationTest, ANewConfigurationReadsItsDefaults)
{
    ExporterConfiguration config(nullptr);
    EXPECT_EQ(config.settings().value("version"), QVariant(2u));
    // Nothing has been stored yet, so a fresh configuration already counts as modified.
    EXPECT_EQ(config.isModified(), IProjectDocument::Modified);
    EXPECT_EQ(config.fileFormat(), "png");
    EXPECT_EQ(config.bitDepth(), 1u);
    EXPECT_EQ(config.padding(), 4u);
    EXPECT_EQ(config.dilation(), 16u);
    EXPECT_EQ(config.dithering(), 1u);
    EXPECT_FALSE(config.exportShaderParams());
    EXPECT_EQ(config.presetUrl(), QUrl("export-preset-generator://doc-channel-normal-no-alpha"));
    EXPECT_EQ(config.exportPath(), ExporterConfiguration::defaultExportPath());
    EXPECT_TRUE(config.exportPath().endsWith("/export"));
    // The default folder has to exist on disk, not merely be a well-formed path.
    EXPECT_TRUE(QFileInfo(config.exportPath()).isDir());
    EXPECT_EQ(config.documentName(), "Exporter configuration");

    // A texture set the store does not mention is exported with the defaults.
    EXPECT_TRUE(config.isTextureSetEnabled("Body_Mask"));
    // The last two numbers, 4 and 16, equal the global padding and dilation defaults checked
    // above.
    EXPECT_EQ(config.textureSetSettings("Body_Mask"),
        (ExporterConfiguration::TextureSetSettings { QSize(0, 0), false, 4, 16 }));
    // Values of the wrong type go through Qt's conversions.
    writeProject({ { "export_padding", QString("many") }, { "version", 2u } });
    auto project = openProject(projectPath);
    ExporterConfiguration stored(project.get());
    // Text that is not a number converts to 0, so the stored value wins over the default of 4. The
    // entry is already at version 2, so loading it leaves the document unmodified.
    EXPECT_EQ(stored.padding(), 0u);
    EXPECT_EQ(stored.isModified(), IProjectDocument::NotModified);
}

TEST_F(ExporterConfigurationTest, TheExportFolderFollowsTheProjectFolder)
{
    const QString folder = QFileInfo(projectPath).absolutePath();
    writeProject({ { "version", 2u }, { "export_path", QString("textures") } });
    auto project = openProject(projectPath);
    ASSERT_NE(project->archive(), nullptr);
    ExporterConfiguration config(project.get());
    EXPECT_EQ(config.exportPath(), folder + "/textures");

    struct Case
    {
        QString set;
        QString stored;
    };
    const QString parent = QFileInfo(folder).absolutePath();
    // Paths below the project folder are stored relative to it and cleaned, so out/deep/../maps
    // becomes out/maps. Absolute paths elsewhere stay absolute, and an already relative path is
    // kept as given.
    const Case cases[] = {
        { folder + "/out", "out" },
        { folder + "/out/deep/../maps", "out/maps" },
        { parent, parent }, // its relative form would be ".."
        { parent + "/elsewhere", parent + "/elsewhere" },
        { "/srv/exports", "/srv/exports" },
        { "relative/kept", "relative/kept" },
    };
    for (const Case& c : cases) {
        config.setExportPath(c.set);
        EXPECT_EQ(config.settings().value("export_path").toString(), c.stored) << c.set.toStdString();
        // Reading resolves against the project folder: relative/kept comes back as that folder
        // plus /relative/kept, while absoluteFilePath leaves an absolute path alone.
        EXPECT_EQ(config.exportPath(), QDir::cleanPath(QDir(folder).absoluteFilePath(c.set))) << c.set.toStdString();
    }
    // Without a project nothing is made relative.
    ExporterConfiguration loose(nullptr);
    loose.setExportPath(folder + "/out");
    EXPECT_EQ(loose.settings().value("export_path").toString(), folder + "/out");
}

TEST_F(ExporterConfigurationTest, OlderStoredFormsAreUpgraded)
{
    struct Case
    {
        QMap<QString, QVariant> stored;
        uint32_t bitDepth;
        bool modified;
    };
    // Version 1 stored the depth as text: 8, 16 and 32f bits become 1, 2 and 3, with surrounding
    // spaces ignored. An unknown depth such as 12 bits, or a missing one, falls back to 1. An
    // upgrade marks the document modified, because the file still holds the old form.
    const Case cases[] = {
        { { { "version", 1u }, { "export_bitdepth", QString(" 16 bits ") } }, 2, true },
        { { { "version", 1u }, { "export_bitdepth", QString("32f bits") } }, 3, true },
        { { { "version", 1u }, { "export_bitdepth", QString("8 bits") } }, 1, true },
        { { { "version", 1u }, { "export_bitdepth", QString("12 bits") } }, 1, true },
        { { { "version", 1u } }, 1, true },
        { { { "export_bitdepth", 3u } }, 3, true }, // no version: only marked current
        { { { "version", 2u }, { "export_bitdepth", 2u } }, 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QVariant(c.stored).toString().toStdString() + c.stored.value("export_bitdepth").toString().toStdString());
        // The archive is opened for reading and writing, so without this the previous case's file
        // would be reused. On the first pass there is nothing to remove.
        QFile::remove(projectPath);
        writeProject(c.stored);
        auto project = openProject(projectPath);
        ExporterConfiguration config(project.get());
        EXPECT_EQ(config.bitDepth(), c.bitDepth);
        EXPECT_EQ(config.settings().value("version"), QVariant(2u));
        EXPECT_EQ(config.isModified() == IProjectDocument::Modified, c.modified);
    }
}

TEST_F(ExporterConfigurationTest, TextureSetSettingsAndPresetGroups)
{
    // Body holds the old single number, which is read as both width and height: 11 becomes 11 by
    // 11. Arm holds the current form under the same key.
    writeProject({ { "version", 2u }, { "Body/resolutionLog2X", 11 }, { "Arm/resolutionLog2X", QSize(10, 9) } });
    auto project = openProject(projectPath);
    ExporterConfiguration config(project.get());
    EXPECT_EQ(config.textureSetSettings("Body").resolutionLog2, QSize(11, 11)); // older projects: one number
    EXPECT_EQ(config.textureSetSettings("Arm").resolutionLog2, QSize(10, 9));

    // Sizes are base-2 logarithms, so 12 by 8 means 4096 x 256 pixels. The other fields are the
    // override switch, the padding and the dilation.
    const ExporterConfiguration::TextureSetSettings mine { QSize(12, 8), true, 2, 32 };
    config.setTextureSetSettings("Body", mine);
    config.setTextureSetEnabled("Arm", false);
    EXPECT_EQ(config.textureSetSettings("Body"), mine);
    // Despite the X in its name, the key now holds both dimensions, replacing the single number
    // that was loaded.
    EXPECT_EQ(config.settings().value("Body/resolutionLog2X"), QVariant(QSize(12, 8)));
    EXPECT_FALSE(config.isTextureSetEnabled("Arm"));
    EXPECT_TRUE(config.isTextureSetEnabled("Body"));

    const QString sketchfab = "export-preset-generator://sketchfab";
    MemorySettings group;
    group.setValue("target", "model-1");
    group.setValue("private", true);
    config.setPresetSettings(sketchfab, group);
    config.setPresetSettings("export-preset-generator://usd", group);
    MemorySettings smaller;
    smaller.setValue("target", "model-2");
    // Setting a group replaces it as a whole: the earlier "private" key must disappear here, while
    // the other preset's group keeps both of its keys.
    config.setPresetSettings(sketchfab, smaller);
    EXPECT_EQ(config.presetSettings(sketchfab).allKeys(), QStringList { "target" });
    EXPECT_EQ(config.presetSettings(sketchfab).value("target"), "model-2");
    EXPECT_EQ(config.presetSettings("export-preset-generator://usd").allKeys(), (QStringList { "private", "target" }));
    // The "//" of the URL is stored collapsed, as every key is.
    EXPECT_TRUE(config.settings().contains("presets/export-preset-generator:/sketchfab/target"));
    EXPECT_EQ(config.settings().value("presets/export-preset-generator:/sketchfab/target"), "model-2");
}

TEST_F(ExporterConfigurationTest, ASavedProjectIsReadByAnIndependentReader)
{
    ExporterConfiguration config(nullptr);
    config.setExportPath("/srv/exports");
    config.setFileFormat("exr");
    config.setBitDepth(3);
    config.setExportShaderParams(true);
    config.setPresetUrl(QUrl("export-preset-generator://gltf"));
    config.setTextureSetSettings("Body", { QSize(11, 10), true, 1, 8 });
    config.setTextureSetEnabled("Arm", false);
    // The capture has to exist before saving, since it is the save that logs the export path.
    ExportTest::LogCapture log(QStringLiteral("MapExporter"));
    const QString saved = dir.filePath("saved.tlp");
    saveTo(config, saved);
    EXPECT_EQ(log.debugMessages("INFO"), QStringList { "Export path saved: /srv/exports" });

    const QJsonObject entry = readEntry(saved);
    // Each value is a type tag followed by the data: 1 goes with booleans, 3 with unsigned
    // numbers, 10 with strings, 17 with the URL and 21 with the size. The comparison is exact, so
    // it also shows that untouched settings such as padding are not written, while the version is.
    // Disabling a texture set stores false under its bare name.
    const QJsonObject expected {
        { "version", QJsonArray { 3, 2 } },
        { "export_path", QJsonArray { 10, "/srv/exports" } },
        { "export_extension", QJsonArray { 10, "exr" } },
        { "export_bitdepth", QJsonArray { 3, 3 } },
        { "export_shader_params", QJsonArray { 1, true } },
        { "presetUrl", QJsonArray { 17, "export-preset-generator://gltf" } },
        { "Body/resolutionLog2X", QJsonArray { 21, QJsonArray { 11, 10 } } },
        { "Body/override_padding_on", QJsonArray { 1, true } },
        { "Body/override_padding", QJsonArray { 3, 1 } },
        { "Body/override_dilationsize", QJsonArray { 3, 8 } },
        { "Arm", QJsonArray { 1, false } },
    };
    EXPECT_EQ(entry, expected) << QJsonDocument(entry).toJson().toStdString();

    // Read back through a project, nothing is modified.
    auto project = openProject(saved);
    ExporterConfiguration again(project.get());
    EXPECT_EQ(again.isModified(), IProjectDocument::NotModified);
    EXPECT_EQ(again.fileFormat(), "exr");
    EXPECT_EQ(
        again.textureSetSettings("Body"), (ExporterConfiguration::TextureSetSettings { QSize(11, 10), true, 1, 8 }));
}

TEST_F(ExporterConfigurationTest, ATemplateKeepsTheGlobalSettingsOnly)
{
    ExporterConfiguration config(nullptr);
    config.setExportPath("/srv/exports");
    config.setFileFormat("tga");
    config.setBitDepth(2);
    config.setPadding(1);
    config.setDilation(4);
    config.setDithering(0);
    config.setExportShaderParams(true);
    config.setPresetUrl(QUrl("export-preset-generator://usd"));
    // These settings belong to one project: the folder, the texture set's values, its bare enabled
    // key and the preset group must all be missing from the template.
    config.setTextureSetSettings("Body", { QSize(11, 11), true, 1, 8 });
    config.setTextureSetEnabled("Body", false);
    MemorySettings group;
    group.setValue("target", "x");
    config.setPresetSettings("export-preset-generator://usd", group);
    const QString saved = dir.filePath("template.tlt");
    saveTo(config, saved, true);
    const QJsonObject entry = readEntry(saved);
    EXPECT_EQ(entry.keys(),
        (QStringList { "export_bitdepth", "export_dilationsize", "export_dithering", "export_extension",
            "export_padding", "export_shader_params", "presetUrl", "version" }));
    // Zero differs from the default of 1, so it has to be stored explicitly; if dropped, it would
    // read back as 1.
    EXPECT_EQ(entry.value("export_dithering"), (QJsonArray { 3, 0 }));
}

TEST_F(ExporterConfigurationTest, AStoredPresetTravelsWithTheProject)
{
    // The classes must be registered before objects of them are created by name below.
    ExportData::registerExportDataClasses();
    QTemporaryDir shelfDir;
    FileSystemArchive shelfArchive(QUrl::fromLocalFile(shelfDir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(shelfArchive.mount());
    ResourceContext* shelf = registry->createContext(QStringLiteral("shelf"), &shelfArchive);
    DataContext data;
    Object root = data.createObject("DataExportPreset");
    Object map = data.createObject("DataExportMap");
    map.setPrimitive("path", Primitive(std::string("$mesh_color")));
    root.appendObject("maps", map);
    Owner<ResourceExportPreset> preset
        = ownResource(new ResourceExportPreset(QStringLiteral("mine.tlexp"), root, shelf));
    // The copy inside the project is looked up by the preset's version, not by its file name.
    const QString versionEntry = QStringLiteral("resources/") + QString::fromLatin1(preset->version());

    struct Case
    {
        QUrl presetUrl;
        bool copied;
    };
    // The first URL names the preset on the shelf, which must be copied along; the default preset
    // leaves no such copy.
    const Case cases[] = {
        { QUrl("resource://shelf/mine.tlexp"), true },
        { ExporterConfiguration::defaultPresetUrl(), false },
    };
    int n = 0;
    for (const Case& c : cases) {
        ExporterConfiguration config(nullptr);
        config.setPresetUrl(c.presetUrl);
        // Every case saves to its own file, p0.tlp then p1.tlp, so a copy made by the first cannot
        // be mistaken for one made by the second.
        const QString saved = dir.filePath(QStringLiteral("p%1.tlp").arg(n++));
        // Opened here rather than through saveTo, because markSaved needs the archive that was
        // just saved to, still mounted.
        Hdf5Archive archive(QUrl::fromLocalFile(saved), AbstractArchive::ReadWrite);
        ASSERT_TRUE(archive.mount());
        config.save(nullptr, &archive);
        EXPECT_EQ(archive.exists(QUrl(versionEntry)), c.copied) << c.presetUrl.toString().toStdString();
        EXPECT_TRUE(archive.exists(QUrl(ExporterConfiguration::entryName())));
        config.markSaved(&archive);
        EXPECT_EQ(config.isModified(), IProjectDocument::NotModified);
    }
    EXPECT_EQ(preset->context(), shelf); // a shelf preset stays where it is
}

TEST_F(ExporterConfigurationTest, MarkingAnArchiveWithoutTheEntrySavedFails)
{
    ExporterConfiguration config(nullptr);
    Hdf5Archive archive(QUrl::fromLocalFile(dir.filePath("empty.tlp")), AbstractArchive::ReadWrite);
    ASSERT_TRUE(archive.mount());
    // The archive is mounted but nothing was saved into it, so there is no entry to attach to. The
    // failure must leave the document modified, or unsaved settings would pass for saved ones.
    EXPECT_THROW(config.markSaved(&archive), relocate_document_error);
    EXPECT_EQ(config.isModified(), IProjectDocument::Modified);
}

TEST_F(ExporterConfigurationTest, TheDocumentRegistersWithItsProject)
{
    writeProject({ { "version", 2u } });
    auto project = openProject(projectPath);
    {
        // The inner scope ends the configuration's life while the project lives on, showing that
        // it registers on construction and is dropped from the project's documents on destruction.
        ExporterConfiguration config(project.get());
        EXPECT_TRUE(project->documents().contains(&config));
    }
    EXPECT_EQ(project->documents().size(), 1); // only the project's own resources document is left
}
