#pragma once

#include "resourcesdb/src/Record.h"

#include <QString>
#include <QStringList>
#include <boost/container/small_vector.hpp>
#include <optional>
#include <ostream>
#include <vector>

namespace Qvx::ResourcesDB {

// One alternative of a group: its text after unquoting and unescaping, its operator (0 or one of "!#=^$",
// written last) and whether a "-" negates it.
struct QueryTerm
{
    QString text;
    char op = 0;
    bool negated = false;

    QString toString() const;

    friend bool operator==(const QueryTerm& a, const QueryTerm& b)
    {
        return a.op == b.op && a.negated == b.negated && a.text == b.text;
    }
    friend bool operator!=(const QueryTerm& a, const QueryTerm& b) { return !(a == b); }
};

// Alternatives joined by ",", all looking at the tags of one field letter (0: every tag).
struct QueryGroup
{
    char field = 0;
    boost::container::small_vector<QueryTerm, 1> terms;

    QString toString() const;

    friend bool operator==(const QueryGroup& a, const QueryGroup& b)
    {
        return a.field == b.field && a.terms == b.terms;
    }
    friend bool operator!=(const QueryGroup& a, const QueryGroup& b) { return !(a == b); }
};

using QueryGroups = boost::container::small_vector<QueryGroup, 4>;

// What a search field can tell its user about a query that still parsed: the query keeps its meaning
// (such a term matches every tag), but the user likely meant something else.
struct QueryProblem
{
    enum Kind
    {
        UnclosedQuote,
        InvalidRegularExpression,
        UnknownField,
    };
    Kind kind;
    // In UTF-16 code units from the start of the query text.
    int position = 0;
    QString message;

    friend bool operator==(const QueryProblem& a, const QueryProblem& b)
    {
        return a.kind == b.kind && a.position == b.position && a.message == b.message;
    }
};

// One line of the shelf's search language: groups separated by spaces must all hold, a group holds when
// one of its terms does. Parsing never fails; a parsed query does not change.
class Query
{
public:
    Query() = default;
    explicit Query(const QString& text);
    explicit Query(const char* latin1);

    QueryGroups groups;

    // Sorted, without repeated groups; computed on first need and kept.
    const QueryGroups& normalized() const;
    // The text of the normalised groups: the form saved queries and hashes use.
    QString toString() const;
    RecordPredicate predicate() const;
    const std::vector<QueryProblem>& problems() const { return problems_; }

    friend bool operator==(const Query& a, const Query& b) { return a.normalized() == b.normalized(); }
    friend bool operator!=(const Query& a, const Query& b) { return !(a == b); }

private:
    mutable std::optional<QueryGroups> normalized_;
    std::vector<QueryProblem> problems_;
};

uint qHash(const Query& query, uint seed = 0);
std::ostream& operator<<(std::ostream& out, const Query& query);

// The text of a list of groups, in their own order.
QString groupsToString(const QueryGroups& groups);
// Backslashes before what the reader would take for syntax: a leading "-", a final operator character,
// spaces, commas, backslashes and double quotes.
QString escapeTermText(const QString& text);
// Every character of `text`, lowered, appears in order in the lowered `value`, with at most four other
// characters inside the span it covers. An empty text matches.
bool matchesApproximately(const QString& text, const QString& value);
// The test one term applies to one tag (its field is the group's business).
TagPredicate termPredicate(const QueryTerm& term);

RecordPredicate predicateFromQuery(const QString& text);
// True when the resource's record does not satisfy the query; an empty query filters nothing out.
bool isFilteredOut(AbstractResource& resource, const QString& query);

// Ready-made queries: the resources of one location ("projectN" is "project"), of some labels, of the
// keywords of some usages. Each gives the empty text when it has nothing to ask.
QString locationQuery(const QString& contextName);
QString namesQuery(const QStringList& labels);
QString usagesQuery(int usages);

// The rich text of the search field's help.
const QString& searchHelpText();

// The names other parts of the program use for the same things.
using ParsedQuery = Query;
inline const QueryGroups& canonical(const Query& query)
{
    return query.normalized();
}
inline QString canonicalText(const Query& query)
{
    return query.toString();
}
inline QString normalizedQuery(const QString& text)
{
    return Query(text).toString();
}
inline RecordPredicate queryPredicate(const QString& text)
{
    return predicateFromQuery(text);
}
inline bool failsQuery(AbstractResource& resource, const QString& text)
{
    return isFilteredOut(resource, text);
}
inline bool resourceMatchesQuery(AbstractResource& resource, const QString& text)
{
    return isFilteredOut(resource, text);
}
inline const QString& queryHelpText()
{
    return searchHelpText();
}

} // namespace Qvx::ResourcesDB
