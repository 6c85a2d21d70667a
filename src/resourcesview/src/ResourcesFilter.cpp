/*
 * Builds filters as ordered lists of text terms and joins those terms back into one query string.
 * The constructors trim incoming text and drop blank pieces, while the editing methods can leave
 * blank terms in place, which query() then skips. Indexed access goes through resolve, so negative
 * positions follow one rule. A copy remembers its source by address, and resetToDefault reads the
 * terms from there later.
 */
#include "resourcesview/src/ResourcesFilter.h"

#include "resourcesdb/src/Keywords.h"
#include "resourcesdb/src/Query.h"

#include <QSet>
#include <algorithm>

namespace Qvx {

ResourcesFilter::ResourcesFilter(const QString& name, const QString& query, AbstractResource::Usages usages)
    : name_(name)
{
    QSet<QString> keywords;
    for (int bit = 1; bit <= 0x40000; bit <<= 1) {
        // Two bits may map to the same keyword; the set keeps one of each.
        if (int(usages) & bit)
            keywords.insert(ResourcesDB::usageKeyword(bit));
    }
    if (!keywords.isEmpty()) {
        // The order of a set is unspecified, so sorting gives equal usages the same term text:
        // keywords b and a make "u:a,b".
        QStringList sorted(keywords.begin(), keywords.end());
        std::sort(sorted.begin(), sorted.end());
        terms_.append({ QStringLiteral("u:%1").arg(sorted.join(QLatin1Char(','))).trimmed(), QString() });
    }
    const QString trimmed = query.trimmed();
    if (!trimmed.isEmpty())
        terms_.append({ trimmed, QString() });
}

ResourcesFilter::ResourcesFilter(const QString& name, const QStringList& queries)
    : name_(name)
{
    for (const QString& query : queries) {
        const QString trimmed = query.trimmed();
        if (!trimmed.isEmpty())
            terms_.append({ trimmed, QString() });
    }
}

// Only the address of the source is kept, so the source must stay alive and in place for as long
// as resetToDefault may be called on the copy.
ResourcesFilter::ResourcesFilter(const ResourcesFilter& source)
    : name_(source.name_)
    , terms_(source.terms_)
    , defaultFilter_(&source)
{
}

ResourcesFilter::ResourcesFilter(ResourcesFilter&& source) noexcept
    : name_(std::move(source.name_))
    , terms_(std::move(source.terms_))
    , defaultFilter_(source.defaultFilter_)
{
}

int ResourcesFilter::resolve(int index) const
{
    // With three terms, -1 becomes 2 and -3 becomes 0, while -4 stays negative and gives -1.
    if (index < 0)
        index += termCount();
    return index < 0 || index >= termCount() ? -1 : index;
}

ResourcesFilter::Term ResourcesFilter::termAt(int index) const
{
    const int at = resolve(index);
    return at < 0 ? Term() : terms_.at(at);
}

void ResourcesFilter::appendTerm(const QString& query)
{
    terms_.append({ query.trimmed(), QString() });
}

void ResourcesFilter::insertTerm(int index, const QString& query)
{
    const int at = index == termCount() ? index : resolve(index);
    if (at < 0)
        return;
    terms_.insert(at, { query.trimmed(), QString() });
}

void ResourcesFilter::removeTerm(int index)
{
    if (const int at = resolve(index); at >= 0)
        terms_.removeAt(at);
}

void ResourcesFilter::setTermQuery(int index, const QString& text)
{
    if (const int at = resolve(index); at >= 0)
        terms_[at].query = text;
}

QString ResourcesFilter::query(int first, int last) const
{
    const int from = resolve(first);
    const int to = resolve(last);
    if (from < 0 || to < 0 || from > to)
        return QString();
    QStringList parts;
    for (int i = from; i <= to; ++i) {
        if (!terms_.at(i).query.isEmpty())
            parts << terms_.at(i).query;
    }
    return parts.join(QLatin1Char(' '));
}

uint ResourcesFilter::queryHash() const
{
    return qHash(ResourcesDB::normalizedQuery(query()), 0);
}

void ResourcesFilter::resetToDefault()
{
    if (defaultFilter_ && defaultFilter_ != this)
        terms_ = defaultFilter_->terms_;
}

ResourcesFilter ResourcesFilter::flattened(const QString& name, bool dropDefault) const
{
    ResourcesFilter result;
    result.name_ = name.isEmpty() ? name_ : name;
    // Appended even when the query is empty, so the result has exactly one term.
    result.terms_.append({ ResourcesDB::normalizedQuery(query()).trimmed(), result.name_ });
    result.defaultFilter_ = dropDefault ? nullptr : defaultFilter_;
    return result;
}

} // namespace Qvx
