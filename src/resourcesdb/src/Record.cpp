/*
 * Flattens a resource into the tags that searches test and stores them with its label in a record.
 * Both constructors go through buildTags, so a record is a snapshot: a later change of the
 * resource shows only in a newly built one. The location is worked out before the shelf path,
 * because it becomes the first folder of that path.
 */
#include "resourcesdb/src/Record.h"

#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceMetaData.h"
#include "resourcesdb/src/Keywords.h"

#include <QRegularExpression>

namespace Qvx::ResourcesDB {

namespace {

// A project's context is numbered per session; searches and shelf paths name every project alike.
QString locationOf(const ResourceContext* context)
{
    if (!context)
        return QString();
    static const QRegularExpression project(QStringLiteral("^project\\d+$"));
    const QString name = context->fullName();
    return project.match(name).hasMatch() ? QStringLiteral("project") : name;
}

QString shelfPathOf(AbstractResource& resource, const QString& location)
{
    // With location "project", "a/b" becomes "/a/b/" and then "/project/a/b/"; without a location
    // it stays "/a/b/". With neither, the result is empty and no 'p' tag is made.
    QString path = resource.metaData(MetaDataKeys::relativeShelfPath(), QString()).toString();
    if (!path.isEmpty()) {
        if (!path.startsWith(QLatin1Char('/')))
            path.prepend(QLatin1Char('/'));
        if (!path.endsWith(QLatin1Char('/')))
            path.append(QLatin1Char('/'));
    }
    if (location.isEmpty())
        return path;
    if (path.isEmpty())
        return QStringLiteral("/%1/").arg(location);
    return QStringLiteral("/%1%2").arg(location, path);
}

} // namespace

Tags buildTags(AbstractResource& resource)
{
    Tags tags;
    QSet<QString> usages = usageKeywords(int(resource.usage()));
    // The kind keyword may be empty and still gives a tag.
    usages.insert(kindKeyword(resource));
    for (const QString& keyword : usages)
        tags.push_back({ 'u', keyword });
    tags.push_back({ 'n', resource.label() });
    const QString location = locationOf(resource.context());
    if (!location.isEmpty())
        tags.push_back({ 's', location });
    const QString path = shelfPathOf(resource, location);
    if (!path.isEmpty())
        tags.push_back({ 'p', path });
    const QStringList keywords = resource.metaData(MetaDataKeys::resourceKeywords()).toStringList();
    // Repeats are kept: "x", "", "x" gives two 't' tags.
    for (const QString& keyword : keywords) {
        if (!keyword.isEmpty())
            tags.push_back({ 't', keyword });
    }
    const QString category = resource.metaData(MetaDataKeys::resourceCategory()).toString();
    if (!category.isEmpty())
        tags.push_back({ 'c', category });
    return tags;
}

Record::Record(const WeakResourcePtr& weak)
    : resource(weak)
{
    // Holding the lock keeps the resource alive while it is read.
    auto locked = weak.lock();
    if (!locked)
        return;
    label = locked->label();
    tags = buildTags(*locked);
}

Record::Record(AbstractResource& live)
    : label(live.label())
    , tags(buildTags(live))
{
    if (live.hasSelfReference())
        resource = live.selfReference();
}

bool compareByLabel(const Record* a, const Record* b)
{
    const int order = QString::compare(a->label, b->label, Qt::CaseInsensitive);
    if (order != 0)
        return order < 0;
    // Without this tie-break a RecordSet would take two records with equal labels for duplicates
    // and drop one.
    return a < b;
}

} // namespace Qvx::ResourcesDB
