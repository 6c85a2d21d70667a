// Paint-data step 32: graph URLs inside procedural-material packages name the graph by its resource name
// instead of its label.

#include "data/src/DynamicValue.h"
#include "data/src/DynamicValueVisitor.h"
#include "log/src/LogManager.h"
#include "paintdata/src/PaintDataMigrationSteps.h"
#include "paintdata/src/PaintDataSerializer.h"
#include "paintdata/src/ProceduralPackageLookup.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <map>
#include <mutex>
#include <utility>

QVX_PAINTDATA_STEP_UNIT(32, 35)

namespace Qvx {

QVX_REGISTER_PAINTDATA_STEP(32);
namespace PaintDataMigration {

namespace {

const LogChannel logChannel = QStringLiteral("Paint data");

struct LookupHolder
{
    std::mutex mutex;
    std::shared_ptr<IProceduralPackageLookup> lookup;
};

LookupHolder& lookupHolder()
{
    static LookupHolder holder;
    return holder;
}

// What the packages opened so far told: (path "<package>/<label>", version) -> graph name. Only ever grows, so
// that each package is opened at most once per version for the life of the process.
struct LabelCache
{
    std::mutex mutex;
    std::map<std::pair<QString, QByteArray>, QString> names;

    QString find(const QString& path, const QByteArray& version)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = names.find({ path, version });
        return it == names.end() ? QString() : it->second;
    }
    void store(const QString& path, const QByteArray& version, const QString& name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        names[{ path, version }] = name;
    }
};

LabelCache& labelCache()
{
    static LabelCache cache;
    return cache;
}

// One compiled pattern per thread: matching then needs no lock.
const QRegularExpression& graphUrlPattern()
{
    thread_local const QRegularExpression pattern(
        QStringLiteral("^(resource:\\/\\/[^\\/]*\\/|\\/)(.*)(\\?version=)(.*\\.tvar)$"));
    return pattern;
}

// The resource URL of the stored text: a bare "/" prefix names the application's own context.
QUrl resourceUrl(const QRegularExpressionMatch& match, const QString& text)
{
    if (match.captured(1) != QLatin1String("/"))
        return QUrl(text);
    QUrl url;
    url.setScheme(QStringLiteral("resource"));
    url.setHost(QStringLiteral("qvx"));
    url.setPath(QLatin1Char('/') + match.captured(2));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("version"), match.captured(4));
    url.setQuery(query);
    return url;
}

bool isResourceUrl(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("resource") && !url.path().isEmpty()
        && QUrlQuery(url).hasQueryItem(QStringLiteral("version"));
}

// Opens the package once and remembers the names of all its graphs.
QString lookUpInPackage(const QUrl& url, const QString& path, const QByteArray& version)
{
    const std::shared_ptr<IProceduralPackageLookup> lookup = proceduralPackageLookup();
    if (!lookup) {
        logWarning(logChannel,
            QStringLiteral("No procedural package lookup: graph URL %1 kept as stored").arg(url.toString()));
        return QString();
    }
    const int slash = path.indexOf(QLatin1Char('/'));
    const QString packageName = slash < 0 ? path : path.left(slash);
    const std::optional<std::vector<ProceduralGraphInfo>> graphs = lookup->packageGraphs(url, packageName, version);
    if (!graphs) {
        logWarning(logChannel,
            QStringLiteral("Procedural package %1 (version %2) cannot be read: graph URL %3 kept as stored")
                .arg(packageName, QString::fromUtf8(version), url.toString()));
        return QString();
    }
    QString result;
    for (const ProceduralGraphInfo& graph : *graphs) {
        const QString key = packageName + QLatin1Char('/') + graph.label;
        labelCache().store(key, version, graph.name);
        if (key == path)
            result = graph.name;
    }
    return result;
}

} // namespace

void setProceduralPackageLookup(std::shared_ptr<IProceduralPackageLookup> lookup)
{
    LookupHolder& holder = lookupHolder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    holder.lookup = std::move(lookup);
}

std::shared_ptr<IProceduralPackageLookup> proceduralPackageLookup()
{
    LookupHolder& holder = lookupHolder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    return holder.lookup;
}

void forgetProceduralGraphLabels()
{
    LabelCache& cache = labelCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.names.clear();
}

std::optional<QString> rewriteProceduralGraphUrl(const QString& text)
{
    const QRegularExpressionMatch match = graphUrlPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QUrl url = resourceUrl(match, text);
    if (!isResourceUrl(url))
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded).mid(1);
    const QByteArray version = QUrlQuery(url).queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded).toUtf8();

    QString name = labelCache().find(path, version);
    if (name.isEmpty())
        name = lookUpInPackage(url, path, version);
    if (name.isEmpty())
        return std::nullopt;
    return match.captured(1) + name + match.captured(3) + match.captured(4);
}

} // namespace PaintDataMigration

void _PaintDataSerializer_32::update(DynamicValue& root, DataSerializerUserData*)
{
    DynamicValueVisitor visitor;
    // The action rewrites only the text it is given.
    visitor.setLocalActions(true);
    visitor.addByteArrayRule([](DynamicValue& value) {
        // Most stored texts are labels: only one holding both literal parts of the graph URL pattern can match
        // it, and the others need no conversion to a QString.
        const std::string& bytes = value.byteArray();
        if (bytes.find("?version=") == std::string::npos || bytes.find(".tvar") == std::string::npos)
            return;
        const std::optional<QString> rewritten = PaintDataMigration::rewriteProceduralGraphUrl(
            QString::fromUtf8(bytes.c_str(), static_cast<int>(bytes.size())));
        if (rewritten)
            value = DynamicValue::fromByteArray(rewritten->toUtf8().toStdString());
    });
    visitor.visit(root);
}

} // namespace Qvx
