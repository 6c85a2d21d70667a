/*
 * Drives the rules for shelf folders from two tables. The folder table maps relative paths to
 * usages and serves in both directions: from a file's location to its usage, and from a usage to
 * the folder for new resources. The loader list maps suffixes to resource kinds and is used both
 * to name a kind without opening the file and to create the resource. In both tables the order
 * decides ties, so adding a row can change the answer for existing files. Results for suffixes are
 * cached behind a mutex until the particle kind changes.
 */
#include "shelfagent/src/StandardFolders.h"

#include "datapreset/src/DataPreset.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "shaders/src/ResourceShader.h"
#include "shelfagent/src/CrawlStatistics.h"
#include "shelfagent/src/ParticleResourceKind.h"
#include "smartmask/src/SmartMask.h"
#include "toolpreset/src/ResourcePreset.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <QUrl>
#include <chrono>
#include <functional>
#include <mutex>

namespace Qvx {

namespace {
using R = AbstractResource;

// Without a matching translation, translate() gives back the source text.
QString agentText(const char* text)
{
    return QCoreApplication::translate("ShelfAgent_", text);
}

// The order of these calls has no effect, as the map sorts by key. Keys must be lower case,
// because usageFromFolder() lowers the path before comparing. A row with `created` false is
// recognised when a shelf has the folder but is neither made nor offered for new resources; a row
// with usage 0 is made but stands for no usage.
QMap<QString, StandardFolder> buildTable()
{
    QMap<QString, StandardFolder> table;
    const auto row = [&table](const char* key, int usage, bool created, const QString& readme) {
        table.insert(QString::fromLatin1(key), StandardFolder { usage, readme, created });
    };
    row("alphas", R::MASK, true, agentText("Put here tvar and image files to be used as alphas"));
    row("colorluts", R::LUT, true, agentText("Put here image files to be used as Look-Up Tables map"));
    row("effects", R::FILTER, true, agentText("Put here tvar files to be used as effects"));
    row("emitters", R::EMITTER, true, agentText("Put here particles emitter scripts"));
    row("environments", R::ENVIRONMENT, true, agentText("Put here image files to be used as environments map"));
    row("export-presets", R::PRESET_EXPORT, true,
        agentText("Put here presets files (*.tlexp) to be used as export presets"));
    row("generators", R::GENERATOR, true, agentText("Put here tvar files to be used as generators"));
    row("masks", R::MASK, false, agentText("Put here tvar and image files to be used as masks"));
    row("materials", R::MATERIAL, true, agentText("Put here tvar and image files to be used as materials"));
    row("presets/brushes", R::PRESET_BRUSH, true,
        agentText("Put here presets files (*.tlpr) to be used as brush presets"));
    row("presets/materials", R::PRESET_MATERIAL, true,
        agentText("Put here presets files (*.tlpr) to be used as material presets"));
    row("presets/particles", R::PRESET_PARTICLE, true,
        agentText("Put here presets files (*.tlpr) to be used as particles presets"));
    row("presets/tools", R::PRESET_TOOL, true, agentText("Put here presets files (*.tlpr) to be used as tool presets"));
    row("procedurals", R::PROCEDURAL, true, agentText("Put here tvar files to be used as procedurals"));
    row("receivers", R::RECEIVER, true, agentText("Put here particles receiver scripts"));
    row("shaders", R::SHADER, true, agentText("Put here glsl shader files to be used as shaders"));
    row("shaders/custom-ui", 0, true,
        agentText("Put here custom ui qml files to be used for shader parameters display"));
    row("shaders/mdl", 0, true, agentText("Put here mdl material files to be used for iray rendering"));
    row("smart-masks", R::PRESET_MASK, true,
        agentText("Put here presets files (*.%1) to be used as smart masks").arg(SmartMask::fileExtension()));
    row("smart-materials", R::PRESET_LAYERS, true,
        agentText("Put here presets files (*.tlsm) to be used as smart materials"));
    row("stencils", R::PROCEDURAL, false, agentText("Put here tvar and image files to be used as stencils"));
    row("textures", R::TEXTURE, true, agentText("Put here image files to be used as textures for layer backgrounds"));
    return table;
}

// The README texts are translated when the table is first used, so a translator installed later
// does not change them.
const QMap<QString, StandardFolder>& table()
{
    static const QMap<QString, StandardFolder> folders = buildTable();
    return folders;
}

// Every key split into its components.
const QList<QPair<QStringList, int>>& keyComponents()
{
    // Splitting lets usageFromFolder() compare whole folder names: "presets/brushes" becomes
    // "presets" and "brushes", and a folder called "mybrushes" does not match.
    static const QList<QPair<QStringList, int>> keys = [] {
        QList<QPair<QStringList, int>> list;
        for (auto it = table().cbegin(); it != table().cend(); ++it)
            list.append({ it.key().split(QLatin1Char('/'), Qt::SkipEmptyParts), it->usage });
        return list;
    }();
    return keys;
}

// Compares the whole suffix without regard to case: "TLPR" is taken by "tlpr", "tlpr2" is not.
bool takes(const QStringList& suffixes, const QString& suffix)
{
    return suffixes.contains(suffix, Qt::CaseInsensitive);
}

const QStringList& toolPresetSuffixes()
{
    static const QStringList suffixes { QStringLiteral("tlpr") };
    return suffixes;
}

const QStringList& layersPresetSuffixes()
{
    static const QStringList suffixes { QStringLiteral("tlsm") };
    return suffixes;
}

const QStringList& smartMaskSuffixes()
{
    static const QStringList suffixes { QStringLiteral("tlmsk") };
    return suffixes;
}

// A shader of the file, versioned as the shader kind versions its files (whitespace-insensitive content
// digest and ".shader").
R* createShader(const QString& name, const QUrl& url, ResourceContext* context)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // The version is made from the content, so a file that gives no digest cannot become a shader.
    const QByteArray digest = ResourceShader::contentVersion(&file);
    if (digest.isEmpty())
        return nullptr;
    const QByteArray version = digest + '.' + ResourceShader::versionSuffix().toLatin1();
    // validOrDelete() can answer null, which is why the property is set behind a test.
    R* shader = validOrDelete(new ResourceShader(name, url, context, version));
    if (shader)
        shader->setProperty("originUrl", url.toString());
    return shader;
}

R* createExportPreset(const QString& name, const QUrl& url, ResourceContext* context)
{
    ResourceExportPreset* preset = createFromFileUrl<ResourceExportPreset>(name, url, context, ".tlexp");
    // Reading installs the content fingerprint; a preset from a file is known by its bytes.
    if (preset)
        preset->setVersion(AbstractResource::fileContentVersion(url) + QByteArrayLiteral(".tlexp"));
    return preset;
}

// Shared by the tool preset, the smart material and the smart mask. A further type must derive
// from AbstractResource and have a constructor taking these five arguments.
template <typename Preset> R* createPreset(const QString& name, const QUrl& url, ResourceContext* context)
{
    R* preset = validOrDelete(new Preset(name, url, context, DataPreset::computeVersionMarker, true));
    if (preset)
        preset->setProperty("originUrl", url.toString());
    return preset;
}

// One resource kind: the suffixes it takes, how it is reported and how it is made.
struct Loader
{
    // Given the suffix without its dot.
    std::function<bool(const QString&)> accepts;
    QByteArray className;
    QStringList keywords;
    // Returns a new resource that the caller must own, or null on failure.
    std::function<R*(const QString&, const QUrl&, ResourceContext*)> create;
};

// The order is the precedence, since both users stop at the first loader that accepts a suffix.
// One that both the package and the image loader accept goes to the package. The list is built
// anew on each call, so a change of the particle kind takes effect at the next one.
std::vector<Loader> loaders()
{
    std::vector<Loader> list;
    const ParticleResourceKind particles = particleResourceKind();
    // The particle kind takes part only when it has both suffixes and a create function; calling
    // an empty std::function would throw. The lambda keeps its own copy of the suffixes because
    // `particles` ends with this function.
    if (!particles.suffixes.isEmpty() && particles.createFromUrl)
        list.push_back({ [s = particles.suffixes](const QString& suffix) { return takes(s, suffix); },
            particles.className, { QStringLiteral("script") }, particles.createFromUrl });
    list.push_back({ [](const QString& s) { return takes(ResourceShader::supportedExtensions(), s); },
        ResourceShader::staticMetaObject.className(), { QStringLiteral("shader") }, &createShader });
    list.push_back({ [](const QString& s) { return ResourceExportPreset::isExportPresetSuffix(s); },
        ResourceExportPreset::staticMetaObject.className(), { QStringLiteral("export") }, &createExportPreset });
    list.push_back({ [](const QString& s) { return takes(toolPresetSuffixes(), s); },
        ResourcePreset::staticMetaObject.className(), { QStringLiteral("preset") }, &createPreset<ResourcePreset> });
    list.push_back({ [](const QString& s) { return takes(layersPresetSuffixes(), s); },
        ResourceLayersPreset::staticMetaObject.className(), { QStringLiteral("smartmaterial") },
        &createPreset<ResourceLayersPreset> });
    list.push_back({ [](const QString& s) { return takes(smartMaskSuffixes(), s); },
        SmartMask::staticMetaObject.className(), { QStringLiteral("smartmask") }, &createPreset<SmartMask> });
    list.push_back({ [](const QString& s) { return takes(ResourceTavrelPackage::fileExtensions(), s); },
        ResourceTavrelPackage::staticMetaObject.className(),
        { QStringLiteral("basematerial"), QStringLiteral("alpha"), QStringLiteral("texture"), QStringLiteral("filter"),
            QStringLiteral("procedural"), QStringLiteral("generator") },
        [](const QString& name, const QUrl& url, ResourceContext* context) -> R* {
            return ResourceTavrelPackage::createFromUrl(name, url, context);
        } });
    list.push_back({ [](const QString& s) { return takes(ResourceImage::nameFilters(), s); },
        ResourceImage::staticMetaObject.className(),
        { QStringLiteral("environment"), QStringLiteral("colorlut"), QStringLiteral("alpha"),
            QStringLiteral("texture") },
        [](const QString& name, const QUrl& url, ResourceContext* context) -> R* {
            return ResourceImage::createFromUrl(name, url, context);
        } });
    return list;
}
} // namespace

// The returned copy shares its data with the table until the caller changes it, so it is cheap and
// cannot alter the table.
QMap<QString, StandardFolder> standardFolders()
{
    return table();
}

void createStandardFolders(const QString& rootPath)
{
    const QDir root(rootPath);
    // Key order matters here: "shaders" comes before "shaders/custom-ui". If the subfolder came
    // first, mkpath() would make "shaders" along with it, and the row for "shaders" would then
    // find the folder present and skip its README.
    for (auto it = table().cbegin(); it != table().cend(); ++it) {
        // The test is on the folder alone, so a README the user deleted from an existing folder is
        // not written again. A plain file of that name also counts as present.
        if (!it->createdByDefault || root.exists(it.key()))
            continue;
        // A failure skips this row only; the remaining folders are still tried.
        if (!root.mkpath(it.key()))
            continue;
        QFile readme(root.absoluteFilePath(it.key() + QStringLiteral("/README.txt")));
        if (!readme.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            continue;
        QTextStream stream(&readme);
        stream << it->readme << "\n";
    }
}

// For root "/s" and file "/s/wood/Presets/Brushes/old/a.tlpr" the folders are wood, presets,
// brushes, old. Nothing ends in "old", so that level is dropped; then "presets/brushes" matches
// the last two and its usage is returned.
int usageFromFolder(const QString& filePath, const QString& rootPath, bool& found)
{
    found = false;
    // The root is cut off by length alone, so `filePath` must begin with `rootPath` in the same
    // spelling.
    QStringList components = filePath.mid(rootPath.size()).toLower().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A single component is a file directly in the root, which has no folder to take a usage from.
    if (components.size() < 2)
        return -1;
    components.removeLast();
    // Deepest level first; at each level the longest key that is a trailing part of it, so a shorter key is
    // found even where a longer one sorts between it and the path.
    while (!components.isEmpty()) {
        int bestLength = 0;
        int usage = -1;
        for (const auto& [key, keyUsage] : keyComponents()) {
            // Skips keys longer than the path and those no longer than the best match so far, so
            // the longest match is kept whatever the order of the keys.
            if (key.size() > components.size() || key.size() <= bestLength)
                continue;
            if (components.mid(components.size() - key.size()) == key) {
                bestLength = key.size();
                usage = keyUsage;
            }
        }
        // Decided by the length and not by the usage, because 0 is a valid answer: a file in
        // "shaders/mdl" gives 0 with `found` true, and the search does not go on to "shaders".
        if (bestLength > 0) {
            found = true;
            return usage;
        }
        components.removeLast();
    }
    return -1;
}

// Rows not created by default are passed over, so for MASK the answer is "alphas" and not "masks".
// Usage 0 shares no flag with any row and gives an empty string.
QString folderForUsage(int usages)
{
    for (auto it = table().cbegin(); it != table().cend(); ++it)
        if (it->createdByDefault && (it->usage & usages) != 0)
            return it.key();
    return {};
}

QString folderForToolPresetType(int type)
{
    // The types are compared as whole values, not as flags: 3 gives an empty string, not one of
    // the folders for 1 and 2.
    switch (type) {
    case 1:
        return QStringLiteral("presets/materials");
    case 2:
        return QStringLiteral("presets/brushes");
    case 4:
        return QStringLiteral("presets/tools");
    default:
        return {};
    }
}

ResourceFileKind classifyResourceSuffix(const QString& suffix)
{
    // Some kinds build their suffix lists on every call (the image formats): each suffix is looked up once,
    // again after the particle kind changed.
    static std::mutex mutex;
    static QHash<QString, ResourceFileKind> known;
    static quint64 knownChanges = 0;
    // Held while loaders() and the suffix tests run, so none of them may call back into this
    // function. The answer is copied out before the lock is released.
    std::lock_guard<std::mutex> locker(mutex);
    // Entries found under an earlier particle kind may name the wrong class, so a changed counter
    // empties the whole cache.
    if (knownChanges != particleResourceKindChanges()) {
        known.clear();
        knownChanges = particleResourceKindChanges();
    }
    auto it = known.find(suffix);
    if (it != known.end())
        return *it;
    ResourceFileKind kind;
    for (const Loader& loader : loaders()) {
        if (loader.accepts(suffix)) {
            kind = { QString::fromLatin1(loader.className), loader.keywords };
            break;
        }
    }
    // A suffix that no loader accepts is stored too, as an empty kind, which spares the search the
    // next time. The key keeps its spelling, so "PNG" and "png" are two entries.
    return *known.insert(suffix, kind);
}

ResourceFileKind classifyResourceFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // suffix() is the part after the last dot: "oak.v2.png" is looked up as "png".
    return classifyResourceSuffix(info.suffix());
}

std::unique_ptr<AbstractResource> loadResourceFile(
    const QString& path, ResourceContext* context, CrawlStatistics* statistics)
{
    const QFileInfo info(path);
    if (!info.exists())
        return nullptr;
    const QString suffix = info.suffix();
    // The name keeps inner dots: "oak.v2.tlsm" gives the name "oak.v2" and the suffix "tlsm".
    const QString baseName = info.completeBaseName();
    const QUrl url = QUrl::fromLocalFile(path);
    for (const Loader& loader : loaders()) {
        if (!loader.accepts(suffix))
            continue;
        const auto start = std::chrono::steady_clock::now();
        // The raw pointer is owned from here on, so it is freed even if recording the sample
        // throws.
        std::unique_ptr<AbstractResource> resource(loader.create(baseName, url, context));
        if (statistics) {
            const auto elapsed
                = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
            // Counted in nanoseconds and divided by 1e6 to keep fractions of a millisecond:
            // 2,500,000 ns is recorded as 2.5. An attempt that made no resource is recorded as
            // well.
            statistics->addSample(loader.className, static_cast<float>(static_cast<double>(elapsed.count()) / 1e6));
        }
        // Returned even when null: the first kind that accepts the suffix decides, and later
        // loaders are not tried.
        return resource;
    }
    return nullptr;
}

} // namespace Qvx
