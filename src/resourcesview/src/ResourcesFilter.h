#pragma once

#include "resources/src/AbstractResource.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace Qvx {

// A named selection of shelf resources: an ordered list of query terms whose non-empty queries, joined by
// spaces, make the filter's query. By convention the first term holds the hard restriction (the usages) and
// the last one is what a picker lets the user refine. Text only: the resources database evaluates it.
//
// Term indexes: a negative index counts from the end; one still negative, or not below termCount(), is out of
// range (insertTerm also takes termCount(), to append). Out-of-range calls do nothing or answer empty values.
//
// A copy made with the copy constructor has its source as its default filter, so that resetToDefault brings
// back the source's terms; a moved filter keeps its source's default, so that no copy of a temporary points
// at the temporary. Assignments take the source's default. Main thread only.
class ResourcesFilter
{
public:
    struct Term
    {
        QString query;
        QString label;

        bool isEmpty() const { return query.isEmpty() && label.isEmpty(); }
        friend bool operator==(const Term& a, const Term& b) { return a.query == b.query && a.label == b.label; }
        friend bool operator!=(const Term& a, const Term& b) { return !(a == b); }
    };

    ResourcesFilter() = default;
    // The usage term "u:<sorted distinct usage keywords>" when `usages` has any, then `query` trimmed when it
    // is not blank.
    ResourcesFilter(const QString& name, const QString& query, AbstractResource::Usages usages);
    // One term per query, trimmed; blank ones are left out.
    ResourcesFilter(const QString& name, const QStringList& queries);
    ResourcesFilter(const ResourcesFilter& source);
    ResourcesFilter(ResourcesFilter&& source) noexcept;
    ResourcesFilter& operator=(const ResourcesFilter& source) = default;
    ResourcesFilter& operator=(ResourcesFilter&& source) noexcept = default;

    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    const ResourcesFilter* defaultFilter() const { return defaultFilter_; }

    int termCount() const { return int(terms_.size()); }
    Term termAt(int index) const;
    void appendTerm(const QString& query);
    void insertTerm(int index, const QString& query);
    void removeTerm(int index);
    // Stores the text as it stands, blanks included.
    void setTermQuery(int index, const QString& text);

    // The non-empty queries of the terms first to last, inclusive, joined by one space.
    QString query(int first, int last) const;
    QString termQuery(int index) const { return query(index, index); }
    QString query() const { return query(0, -1); }
    // Of the query as the query language writes it back, so that two spellings of one query hash alike.
    uint queryHash() const;

    // Back to the default's terms; nothing without a default or when the default is this filter.
    void resetToDefault();
    // One term holding the normalised query, labelled with the name (this filter's when `name` is empty).
    ResourcesFilter flattened(const QString& name, bool dropDefault) const;

    // The names the shelf uses for the same operations.
    int queryCount() const { return termCount(); }
    Term query(int index) const { return termAt(index); }
    QString fullQuery() const { return query(); }
    QString fullQuery(int first, int last) const { return query(first, last); }
    ResourcesFilter derived() const { return ResourcesFilter(*this); }
    ResourcesFilter normalized(const QString& name, bool keepDefault) const { return flattened(name, !keepDefault); }

    friend bool operator==(const ResourcesFilter& a, const ResourcesFilter& b)
    {
        return a.name_ == b.name_ && a.terms_ == b.terms_;
    }

private:
    // Applies the index rule; -1 when out of range.
    int resolve(int index) const;

    QString name_;
    QList<Term> terms_;
    const ResourcesFilter* defaultFilter_ = nullptr;
};

// The ready-made filters of the resource pickers go by this name too.
using PickerPreset = ResourcesFilter;

} // namespace Qvx

Q_DECLARE_METATYPE(const Qvx::ResourcesFilter*)
