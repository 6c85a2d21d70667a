/*
 * Works out the entries a package's side file should hold, reading `input` and writing changes to
 * `output`. The stored graph list is taken when usable, otherwise rebuilt from the description
 * together with GUI names and entries moved from labels. The list then drives the marking of
 * unversioned keys and the test whether keywords and categories are current; they are written anew
 * only when that test fails. An empty QVariant with version -1 stands for an entry that goes.
 */
#include "resources/src/TavrelMetaDataUpgrade.h"

#include "log/src/LogManager.h"
#include "resources/src/InputTag.h"
#include "tavrelair/src/PackageDesc.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <set>

namespace Qvx {

namespace TavrelMetaDataKeys {
const ResourceMetaData::Key& graphIdList()
{
    static const ResourceMetaData::Key key(QStringLiteral("graph-id_list"), ResourceMetaData::Key::Versioned, 0);
    return key;
}

const ResourceMetaData::Key& guiName()
{
    static const ResourceMetaData::Key key(QStringLiteral("GuiName"), ResourceMetaData::Key::Versioned, -1);
    return key;
}
} // namespace TavrelMetaDataKeys

// With "pack/wood" and "GuiName" this gives "graph-id-pack/wood-GuiName"; an empty key gives the
// prefix that the entries of one graph share.
QString tavrelGraphEntryName(const QString& graphName, const QString& key)
{
    // "graph-id-%1-%2", built without arg(): this runs for every entry of every graph on each side-file read.
    return QLatin1String("graph-id-") + graphName + QLatin1Char('-') + key;
}

QString tavrelGraphIdentifier(const TavrelAir::GraphDesc& graph)
{
    static const std::string prefix = "pkg://";
    const std::string_view url(graph.packageUrl.data(), graph.packageUrl.size());
    const std::string_view id = url.compare(0, prefix.size(), prefix) == 0 ? url.substr(prefix.size()) : url;
    return QString::fromUtf8(id.data(), int(id.size()));
}

namespace {

const QString& kChannel = ResourceLogChannels::kTavrelResource;

QString fromFramework(const TavrelAir::string& text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

bool hasImageOutput(const TavrelAir::GraphDesc& graph)
{
    for (const TavrelAir::OutputDesc& output : graph.outputs) {
        if (output.type == 5)
            return true;
    }
    return false;
}

QString translated(const char* text)
{
    return QCoreApplication::translate("Qvx::ResourceTavrel", text);
}

// Present with a version not below the key's own.
bool isCurrent(const ResourceMetaData::VersionedMap& input, const QString& name, int32_t keyVersion)
{
    const auto it = input.constFind(name);
    return it != input.cend() && it->second >= keyVersion;
}

// The description's own keywords, split at semicolons and commas with empty pieces dropped, then
// the tags found from the inputs. The set gives each tag once and in sorted order, whatever the
// order of the inputs.
QStringList keywordsOf(const TavrelAir::GraphDesc& graph)
{
    static const QRegularExpression separators(QStringLiteral(";|,"));
    QStringList keywords = fromFramework(graph.keywords).split(separators, Qt::SkipEmptyParts);
    std::set<QString> tags;
    for (const auto& input : graph.inputs) {
        if (!input)
            continue;
        if (std::optional<QString> tag = inputTag(std::string_view(input->identifier.data(), input->identifier.size())))
            tags.insert(*tag);
    }
    for (const QString& tag : tags)
        keywords << tag;
    return keywords;
}

} // namespace

void upgradeTavrelPackageMetaData(const QString& packageName, const QString& fileText,
    const std::function<std::unique_ptr<TavrelAir::PackageDesc>()>& readXml, ResourceMetaData::VersionedMap& output,
    QSet<QString>& unversioned, const ResourceMetaData::VersionedMap& input, const QSet<QString>& registeredUnversioned,
    bool sameVersion)
{
    const ResourceMetaData::Key& listKey = TavrelMetaDataKeys::graphIdList();
    const QString packagePrefix = packageName + QLatin1Char('/');

    std::unique_ptr<TavrelAir::PackageDesc> description;
    bool descriptionRead = false;
    // The flag, not the pointer, tells whether the file was read, so a failed read is not repeated
    // by a later step.
    const auto readOnce = [&]() -> const TavrelAir::PackageDesc* {
        if (!descriptionRead) {
            descriptionRead = true;
            description = readXml();
        }
        return description.get();
    };

    // 1. The stored list, unless it has no version entry of its own.
    QStringList list;
    // Stays true without a stored list. A list below the key's version is not taken either, which
    // leaves `list` empty and so forces the rebuild in step 3.
    bool outdated = true;
    if (const auto it = input.constFind(listKey.name()); it != input.cend()) {
        outdated = it->second < listKey.version();
        if (!outdated)
            list = it->first.toStringList();
    }

    // 2. The list of the old naming goes.
    if (input.contains(QStringLiteral("graph_list")))
        output.insert(QStringLiteral("graph_list"), { QVariant(), -1 });

    // 3. Rebuild the list from the description.
    if (list.isEmpty() || !sameVersion) {
        const TavrelAir::PackageDesc* desc = readOnce();
        // Without a description, or with one that has no graphs, the upgrade ends here and the
        // stored list stays untouched.
        if (!desc || desc->graphs.empty())
            return;
        list.clear();
        for (const TavrelAir::GraphDesc& graph : desc->graphs) {
            const QString id = tavrelGraphIdentifier(graph);
            const QString label = fromFramework(graph.label);
            if (!hasImageOutput(graph)) {
                logWarning(kChannel,
                    translated("Graph '%1' without any image outputs skipped in tavrel %2").arg(id, fileText));
                continue;
            }
            if (list.contains(id))
                logWarning(kChannel,
                    translated("Multiple graphs with the same identifier '%1' in tavrel %2").arg(id, fileText));
            else
                list << id;
            const QString guiName = tavrelGraphEntryName(packagePrefix + id, TavrelMetaDataKeys::guiName().name());
            const auto stored = input.constFind(guiName);
            // The label is refreshed but a stored version is kept; a new entry starts at -1, the
            // version of the key itself.
            output.insert(guiName, { QVariant(label), stored != input.cend() ? stored->second : -1 });

            // Entries written under the graph's label move to its identifier.
            const QString from = QStringLiteral("graph-%1-%2").arg(packagePrefix + label, QString());
            const QString to = tavrelGraphEntryName(packagePrefix + id, QString());
            // The map is sorted, so keys with one prefix stand together, from lowerBound() to the
            // first that does not match. With package "pack", label "Oak" and identifier "wood",
            // the entry "graph-pack/Oak-Note" moves to "graph-id-pack/wood-Note".
            for (auto it = input.lowerBound(from); it != input.cend() && it.key().startsWith(from); ++it) {
                const QString moved = to + it.key().mid(from.size());
                output.insert(moved, it.value());
                // The unversioned mark follows the entry to its new name.
                if (unversioned.remove(it.key()))
                    unversioned.insert(moved);
                output.insert(it.key(), { QVariant(), -1 });
            }
        }
        output.insert(listKey.name(), { QVariant(list), listKey.version() });
    }

    // 4. A graph keeps the program-wide unversioned entries across file versions, as the package does.
    for (const QString& key : registeredUnversioned) {
        // Needed for a stored list as much as for a rebuilt one, hence before the early return of
        // step 5.
        for (const QString& id : list)
            unversioned.insert(tavrelGraphEntryName(packagePrefix + id, key));
    }

    // 5. Nothing more when keywords and categories are current.
    const ResourceMetaData::Key& keywordsKey = MetaDataKeys::resourceKeywords();
    const ResourceMetaData::Key& categoryKey = MetaDataKeys::resourceCategory();
    // The package's category must be stored, the file unchanged and the list usable before the
    // single entries are looked at. One graph with an old or missing entry sends all graphs
    // through step 6.
    if (input.contains(categoryKey.name()) && sameVersion && !outdated) {
        bool current = true;
        for (const QString& id : list) {
            const QString graphName = packagePrefix + id;
            if (!isCurrent(input, tavrelGraphEntryName(graphName, keywordsKey.name()), keywordsKey.version())
                || !isCurrent(input, tavrelGraphEntryName(graphName, categoryKey.name()), categoryKey.version())) {
                current = false;
                break;
            }
        }
        if (current)
            return;
    }

    // 6. Keywords and categories of every graph, and the package's category when all graphs share one.
    const TavrelAir::PackageDesc* desc = readOnce();
    if (!desc || desc->graphs.empty())
        return;
    QSet<QString> categories;
    // Goes over the description and not `list`, so graphs without an image output get entries too,
    // and their categories count below.
    for (const TavrelAir::GraphDesc& graph : desc->graphs) {
        const QString graphName = packagePrefix + tavrelGraphIdentifier(graph);
        output.insert(tavrelGraphEntryName(graphName, keywordsKey.name()),
            { QVariant(keywordsOf(graph)), keywordsKey.version() });
        const QString category = fromFramework(graph.category);
        output.insert(
            tavrelGraphEntryName(graphName, categoryKey.name()), { QVariant(category), categoryKey.version() });
        categories.insert(category);
    }
    // Two graphs of "Stone" give "Stone"; "Stone" and "Wood" give an empty string. The entry is
    // written in either case, as step 5 tests for its presence.
    output.insert(categoryKey.name(),
        { QVariant(categories.size() == 1 ? *categories.cbegin() : QString()), categoryKey.version() });
}

} // namespace Qvx
