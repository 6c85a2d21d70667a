/*
 * Checks the table of standard shelf folders and the lookups around it: creating the folders on
 * disk, finding a file's usage from its path, finding the folder for a usage, and picking a
 * resource kind by suffix. Most tests walk a table of rows and name the row on failure. The last
 * two go on to loadResourceFile, whose attempts are recorded in a CrawlStatistics object. The
 * particle kind is set globally, so the test that sets it also clears it.
 */
#include "shelfagent/src/StandardFolders.h"

#include "resources/src/AbstractResource.h"
#include "shelfagent/src/CrawlStatistics.h"
#include "shelfagent/src/ParticleResourceKind.h"
#include "shelfagent/tests/ShelfAgentTestSupport.h"

#include <QDirIterator>
#include <QProcess>

namespace Qvx {
namespace {

using namespace ShelfAgentTest;
using R = AbstractResource;

// The C locale makes sort compare bytes, which for these ASCII names is the order of
// QStringList::sort. The root is placed between single quotes in the command, so it may contain
// spaces but no single quote.
QStringList sortedListing(const QString& root)
{
    QProcess find;
    find.start(
        QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("cd '%1' && find . | LC_ALL=C sort").arg(root) });
    EXPECT_TRUE(find.waitForFinished(30000));
    return QString::fromUtf8(find.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// An unreadable or missing file gives the same empty result as an empty one; the callers compare
// with non-empty text, so both would fail there.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folders every new shelf gets, with their README files, as `find | sort` lists them.
const QStringList& goldenListing()
{
    static const QStringList listing = [] {
        // The command find prints the starting folder itself as a single dot.
        QStringList lines { QStringLiteral(".") };
        for (const char* folder : { "alphas", "colorluts", "effects", "emitters", "environments", "export-presets",
                 "generators", "materials", "presets", "presets/brushes", "presets/materials", "presets/particles",
                 "presets/tools", "procedurals", "receivers", "shaders", "shaders/custom-ui", "shaders/mdl",
                 "smart-masks", "smart-materials", "textures" }) {
            lines << QStringLiteral("./%1").arg(QString::fromLatin1(folder));
            // The folder "presets" is the one without a README; only its subfolders have one. That
            // makes 42 lines: the dot, 21 folders and 20 README files.
            if (qstrcmp(folder, "presets") != 0)
                lines << QStringLiteral("./%1/README.txt").arg(QString::fromLatin1(folder));
        }
        // Upper case sorts before lower case, so "./shaders/README.txt" stands ahead of
        // "./shaders/custom-ui", as in the shell's listing.
        lines.sort();
        return lines;
    }();
    return listing;
}

TEST(StandardFolders, ANewShelfGetsTheDefaultFoldersWithTheirReadmesAndAnOldOneIsLeftAlone)
{
    QTemporaryDir dir;
    createStandardFolders(dir.path());
    EXPECT_EQ(sortedListing(dir.path()), goldenListing());
    EXPECT_EQ(readAll(dir.filePath("smart-masks/README.txt")),
        QByteArray("Put here presets files (*.tlmsk) to be used as smart masks\n"));
    EXPECT_EQ(
        readAll(dir.filePath("procedurals/README.txt")), QByteArray("Put here tvar files to be used as procedurals\n"));
    EXPECT_EQ(readAll(dir.filePath("textures/README.txt")),
        QByteArray("Put here image files to be used as textures for layer backgrounds\n"));
    // An edited README stays, a deleted folder comes back with its README.
    writeFile(dir.filePath("alphas/README.txt"), "mine");
    ASSERT_TRUE(QDir(dir.filePath("colorluts")).removeRecursively());
    createStandardFolders(dir.path());
    EXPECT_EQ(readAll(dir.filePath("alphas/README.txt")), QByteArray("mine"));
    // Equality with the full listing covers both sides: the deleted folder and its README are
    // back, and the second run has added nothing else.
    EXPECT_EQ(sortedListing(dir.path()), goldenListing());
    // The table knows more than a new shelf gets: "stencils" has a usage for files found there but
    // is not among the folders in the listing.
    EXPECT_EQ(standardFolders().size(), 22);
    EXPECT_FALSE(standardFolders().value(QStringLiteral("masks")).createdByDefault);
    EXPECT_EQ(standardFolders().value(QStringLiteral("stencils")).usage, int(R::PROCEDURAL));
}

TEST(StandardFolders, AFileTakesTheUsageOfTheDeepestStandardFolderAboveIt)
{
    struct Row
    {
        const char* relative;
        // Kept apart from the usage because a folder can be known and still have usage 0, as
        // "shaders/mdl" has.
        bool found;
        int usage;
    };
    // The rows show that a standard folder counts at any depth below the root, in any letter case,
    // and for files in its subfolders. Where two apply the deeper one wins: "shaders/mdl/x.mdl"
    // gives 0, not the shader usage.
    const Row rows[] = {
        { "x.png", false, -1 },
        { "alphas/x.png", true, R::MASK },
        { "wood/alphas/x.png", true, R::MASK },
        { "alphas/scratches/x.png", true, R::MASK },
        { "Alphas/x.png", true, R::MASK },
        { "mine/presets/tools/x.tlpr", true, R::PRESET_TOOL },
        { "presets/materials/x.tlpr", true, R::PRESET_MATERIAL },
        { "Textures/sub/x.png", true, R::TEXTURE },
        { "shaders/mdl/x.mdl", true, 0 },
        { "shaders/x.glsl", true, R::SHADER },
        { "abc/materials/x.png", true, R::MATERIAL },
        // A longer key sorting between the path and "materials" does not hide it.
        { "zeta/materials/x.png", true, R::MATERIAL },
        { "stencils/x.png", true, R::PROCEDURAL },
        { "nothing/here/x.png", false, -1 },
    };
    const QString root = QStringLiteral("/shelves/mine");
    for (const Row& row : rows) {
        // Starts as the opposite of the expected value, so a lookup that never writes its output
        // argument fails the row.
        bool found = !row.found;
        const int usage = usageFromFolder(root + QLatin1Char('/') + QString::fromLatin1(row.relative), root, found);
        EXPECT_EQ(found, row.found) << row.relative;
        EXPECT_EQ(usage, row.usage) << row.relative;
    }
}

TEST(StandardFolders, NewResourcesGoToTheFirstDefaultFolderOfTheirUsage)
{
    // Several folders can share a usage, yet one has to be chosen: the procedural usage leads to
    // "procedurals" and not to "stencils". Two usages combined still give a single folder, and 0
    // gives none.
    const std::pair<int, const char*> usages[] = {
        { R::MASK, "alphas" },
        { R::PROCEDURAL, "procedurals" },
        { R::MATERIAL | R::TEXTURE, "materials" },
        { R::PRESET_MASK, "smart-masks" },
        { R::PRESET_EXPORT, "export-presets" },
        { 0, "" },
    };
    for (const auto& [usage, folder] : usages)
        EXPECT_EQ(folderForUsage(usage), QString::fromLatin1(folder)) << usage;
    // Types without a folder of their own, here 3 and 0, give an empty text.
    const std::pair<int, const char*> types[]
        = { { 1, "presets/materials" }, { 2, "presets/brushes" }, { 3, "" }, { 4, "presets/tools" }, { 0, "" } };
    for (const auto& [type, folder] : types)
        EXPECT_EQ(folderForToolPresetType(type), QString::fromLatin1(folder)) << type;
}

// The particle kind the particle module registers, made here with what the shelf needs of it.
class FakeParticles : public QObject
{
};

TEST(StandardFolders, AFileIsClassifiedByItsSuffixInTheKindsOrder)
{
    QTemporaryDir dir;
    // The content is one letter in each file, so only the suffix can decide the kind. The name
    // "missing.png" is left out on purpose: a known suffix is not enough when the file does not
    // exist.
    for (const char* name : { "a.PNG", "b.tvar", "README.txt", "c.glsl", "d.tlpr", "e.tlsm", "f.tlmsk", "g.tlexp",
             "h.pkfx", "i.image", "j.frag" })
        writeFile(dir.filePath(QString::fromLatin1(name)), "x");
    const QStringList imageKeywords { "environment", "colorlut", "alpha", "texture" };
    struct Row
    {
        const char* name;
        const char* className;
        QStringList keywords;
    };
    // The suffix is compared without regard to case, as "a.PNG" shows. An empty class name with no
    // keywords stands for a file that no kind takes.
    const Row rows[] = {
        { "a.PNG", "Qvx::ResourceImage", imageKeywords },
        { "i.image", "Qvx::ResourceImage", imageKeywords },
        { "b.tvar", "Qvx::ResourceTavrelPackage",
            { "basematerial", "alpha", "texture", "filter", "procedural", "generator" } },
        { "c.glsl", "Qvx::ResourceShader", { "shader" } },
        { "j.frag", "Qvx::ResourceShader", { "shader" } },
        { "d.tlpr", "Qvx::ResourcePreset", { "preset" } },
        { "e.tlsm", "Qvx::ResourceLayersPreset", { "smartmaterial" } },
        { "f.tlmsk", "Qvx::SmartMask", { "smartmask" } },
        { "g.tlexp", "Qvx::ResourceExportPreset", { "export" } },
        { "README.txt", "", {} },
        { "missing.png", "", {} },
        // No particle kind registered yet.
        { "h.pkfx", "", {} },
    };
    for (const Row& row : rows) {
        const ResourceFileKind kind = classifyResourceFile(dir.filePath(QString::fromLatin1(row.name)));
        EXPECT_EQ(kind.className, QString::fromLatin1(row.className)) << row.name;
        EXPECT_EQ(kind.usageKeywords, row.keywords) << row.name;
    }

    int made = 0;
    // The kind consists of its suffixes, its class name and a function that makes the resource.
    // The function counts its calls and returns null, which is enough to test the path to it.
    setParticleResourceKind({ { QStringLiteral("pkfx") }, QByteArrayLiteral("Qvx::ResourceParticles"),
        [&made](const QString&, const QUrl&, ResourceContext*) -> AbstractResource* {
            ++made;
            return nullptr;
        } });
    const ResourceFileKind particles = classifyResourceFile(dir.filePath("h.pkfx"));
    EXPECT_EQ(particles.className, QStringLiteral("Qvx::ResourceParticles"));
    EXPECT_EQ(particles.usageKeywords, QStringList { "script" });
    CrawlStatistics statistics;
    EXPECT_FALSE(loadResourceFile(dir.filePath("h.pkfx"), nullptr, &statistics));
    // One call in total: classifying the file above did not run the function, loading it did.
    EXPECT_EQ(made, 1);
    // The function refers to the local counter, so the kind must be cleared before this test ends.
    setParticleResourceKind({});
    // The attempt is recorded under the kind's class name even though it produced no resource.
    EXPECT_EQ(statistics.entries().count("Qvx::ResourceParticles"), 1u);
}

// A file whose kind takes its suffix but not its content ends the chain: no later kind is tried, and the attempt
// is still timed.
TEST(StandardFolders, AnInvalidFileOfAKnownSuffixGivesNoResource)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("broken.tlpr"), "not a preset archive");
    writeFile(dir.filePath("broken.png"), "not a png");
    writeFile(dir.filePath("notes.txt"), "text");
    CrawlStatistics statistics;
    EXPECT_FALSE(loadResourceFile(dir.filePath("broken.tlpr"), nullptr, &statistics));
    EXPECT_FALSE(loadResourceFile(dir.filePath("broken.png"), nullptr, &statistics));
    EXPECT_FALSE(loadResourceFile(dir.filePath("notes.txt"), nullptr, &statistics));
    EXPECT_FALSE(loadResourceFile(dir.filePath("absent.png"), nullptr, &statistics));
    // Four files were tried but only two had a kind to try. The text file matches no suffix and
    // "absent.png" does not exist, so neither leaves an entry. The check is fatal because at()
    // below throws for a missing key.
    ASSERT_EQ(statistics.entries().size(), 2u);
    EXPECT_EQ(statistics.entries().at("Qvx::ResourcePreset").count, 1u);
    EXPECT_EQ(statistics.entries().at("Qvx::ResourceImage").count, 1u);
}

} // namespace
} // namespace Qvx
