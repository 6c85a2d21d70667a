#pragma once

#include "resources/src/AbstractResource.h"

#include <QString>
#include <boost/container/flat_set.hpp>
#include <boost/container/small_vector.hpp>
#include <functional>

namespace Qvx::ResourcesDB {

// One searchable fact about a resource. Kinds: 'u' usage or kind keyword, 'n' name, 's' location, 'p' shelf
// path, 't' keyword, 'c' category. Values keep their source's case; matching ignores it.
struct Tag
{
    char kind = 0;
    QString value;

    friend bool operator==(const Tag& a, const Tag& b) { return a.kind == b.kind && a.value == b.value; }
};

using Tags = boost::container::small_vector<Tag, 7>;

// The tags of a resource: usage and kind keywords, its label, its location, its shelf path, its keywords
// and its category, in that order.
Tags buildTags(AbstractResource& resource);

// One indexed resource. The weak pointer does not keep the resource alive; its control block is the
// resource's identity, also after the resource is gone.
struct Record
{
    Record() = default;
    // The record of one resource, not indexed anywhere; a resource that is gone gives an empty record.
    explicit Record(const WeakResourcePtr& resource);
    // The record of a live resource; its weak pointer stays empty when no owner holds the resource.
    explicit Record(AbstractResource& resource);

    WeakResourcePtr resource;
    QString label;
    Tags tags;
};

using RecordComparator = std::function<bool(const Record*, const Record*)>;
using RecordSet = boost::container::flat_set<const Record*, RecordComparator>;
// An empty predicate accepts every record.
using RecordPredicate = std::function<bool(const Record*)>;
using TagPredicate = std::function<bool(const Tag&)>;

// Labels compared case-insensitively, equal labels by the records' places in memory: arbitrary but fixed
// while the records live.
bool compareByLabel(const Record* a, const Record* b);

} // namespace Qvx::ResourcesDB
