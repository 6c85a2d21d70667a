/*
 * Turns search text into a test on records, and writes queries back as text. Parser splits the
 * text into groups at spaces and into terms at commas; a record must satisfy all groups, but one
 * term is enough for a group. normalized() sorts the groups and drops duplicates, and toString(),
 * predicate() and the hash all go through it, so the order of groups does not affect them.
 * predicate() copies each term into a TermMatcher, which leaves the closure independent of its
 * query. The builders near the end compose groups from names or usage flags and rely on
 * escapeTermText() so that the parser reads the same text back.
 */
#include "resourcesdb/src/Query.h"

#include "k7widgets/src/Style.h"
#include "resourcesdb/src/Keywords.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace Qvx::ResourcesDB {

namespace {

constexpr char kSpace = ' ';
constexpr char kComma = ',';

// The same five characters appear in the pattern of escapeTermText() and in operatorRank(); the
// three have to change together, or a written query no longer reads back as itself.
bool isOperator(QChar c)
{
    return c == QLatin1Char('!') || c == QLatin1Char('#') || c == QLatin1Char('=') || c == QLatin1Char('^')
        || c == QLatin1Char('$');
}

bool isKnownField(char field)
{
    return field == 'u' || field == 'n' || field == 's' || field == 'p' || field == 'c' || field == 't';
}

// A field is one 8-bit character; one outside Latin-1 (or a NUL, which would read as "no field") still
// names a field, just none that any tag has.
char fieldOf(QChar c)
{
    const char latin1 = c.toLatin1();
    return latin1 == 0 ? '?' : latin1;
}

// Qt compiles every expression on its first match, so optimise-on-first-use needs no option.
QRegularExpression termExpression(const QString& text)
{
    // Used both to check a term while parsing and to match it later, so the pattern that was
    // validated is the one that runs.
    return QRegularExpression(
        text, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

// Reads the text once from left to right; only U+0020 separates.
class Parser
{
public:
    // Keeps references only, so the text and both output vectors must outlive the parser. Results
    // are appended; nothing is cleared first.
    Parser(const QString& text, QueryGroups& groups, std::vector<QueryProblem>& problems)
        : text_(text)
        , groups_(groups)
        , problems_(problems)
    {
    }

    void run()
    {
        // Each parseGroup() starts on a character that is not a space and consumes at least one,
        // so the loop ends.
        for (;;) {
            skipSpaces();
            if (atEnd())
                return;
            parseGroup();
        }
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    QChar at(int i) const { return i < text_.size() ? text_.at(i) : QChar(); }
    void skipSpaces()
    {
        while (!atEnd() && text_.at(pos_) == QLatin1Char(kSpace))
            ++pos_;
    }

    void parseGroup()
    {
        QueryGroup group;
        // A field needs the colon as the group's second character: "u:brush" has the field u,
        // while "ab:c" is one term without a field. An unknown field is reported but kept; since
        // no tag has that kind, its plain terms fail and its negated ones hold.
        if (pos_ + 1 < text_.size() && text_.at(pos_ + 1) == QLatin1Char(':')) {
            group.field = fieldOf(text_.at(pos_));
            if (!isKnownField(group.field)) {
                problems_.push_back({ QueryProblem::UnknownField, pos_,
                    QStringLiteral("Unknown field \"%1:\": no resource has it").arg(text_.at(pos_)) });
            }
            pos_ += 2;
        }
        while (!atEnd()) {
            const QChar c = text_.at(pos_);
            if (c == QLatin1Char(kSpace))
                break;
            if (c == QLatin1Char(kComma)) {
                // A comma swallows the spaces after it, so "a, b" is one group of two terms. In "a
                // ,b" the space comes first and ends the group, which puts b in a second one.
                ++pos_;
                skipSpaces();
                continue;
            }
            group.terms.push_back(parseTerm());
        }
        groups_.push_back(std::move(group));
    }

    QueryTerm parseTerm()
    {
        const int start = pos_;
        QueryTerm term;
        // Checked before quotes and escapes are handled, so only a bare leading minus negates; an
        // escaped or quoted one is text.
        if (text_.at(pos_) == QLatin1Char('-')) {
            term.negated = true;
            ++pos_;
        }
        bool escaped = false;
        bool quoted = false;
        int quoteStart = -1;
        while (!atEnd()) {
            const QChar c = text_.at(pos_);
            if (escaped) {
                term.text += c;
                escaped = false;
            } else if (quoted) {
                if (c == QLatin1Char('"')) {
                    quoted = false;
                } else {
                    // Inside quotes a backslash stays and protects the next character.
                    term.text += c;
                    escaped = c == QLatin1Char('\\');
                }
            } else if (c == QLatin1Char(kComma) || c == QLatin1Char(kSpace)) {
                break;
            } else if (isOperator(c)) {
                // An operator counts only right before a comma, a space or the end: "a=b" is all
                // text, and "c#!" gives the text "c#" with the operator '!'. The end is tested by
                // position because at() returns a null character there.
                const QChar next = at(pos_ + 1);
                if (pos_ + 1 >= text_.size() || next == QLatin1Char(kComma) || next == QLatin1Char(kSpace)) {
                    term.op = c.toLatin1();
                    ++pos_;
                    break;
                }
                term.text += c;
            } else if (c == QLatin1Char('\\')) {
                // Outside quotes the backslash is dropped and the next character taken literally,
                // so a\,b is the single term "a,b". A backslash at the very end just disappears.
                escaped = true;
            } else if (c == QLatin1Char('"')) {
                quoted = true;
                quoteStart = pos_;
            } else {
                term.text += c;
            }
            ++pos_;
        }
        if (quoted) {
            problems_.push_back({ QueryProblem::UnclosedQuote, quoteStart,
                QStringLiteral("Unclosed quote: the rest of the search is one term") });
        }
        // Compiled here only to report an error; TermMatcher compiles it again for matching. An
        // empty text is skipped because it matches everything under any operator.
        if (term.op == '#' && !term.text.isEmpty()) {
            const QRegularExpression expression = termExpression(term.text);
            if (!expression.isValid()) {
                problems_.push_back({ QueryProblem::InvalidRegularExpression, start,
                    QStringLiteral("Invalid regular expression \"%1\": %2 (it matches everything)")
                        .arg(term.text, expression.errorString()) });
            }
        }
        return term;
    }

    const QString& text_;
    QueryGroups& groups_;
    std::vector<QueryProblem>& problems_;
    int pos_ = 0;
};

// Also serves as the list of known operators: TermMatcher treats -1 as a term that matches
// everything. 0 means a term without an operator.
int operatorRank(char op)
{
    switch (op) {
    case '=':
        return 0;
    case '^':
        return 1;
    case '!':
        return 2;
    case '$':
        return 3;
    case 0:
        return 4;
    case '#':
        return 5;
    default:
        return -1;
    }
}

int fieldRank(char field)
{
    switch (field) {
    case 'u':
        return 0;
    case 's':
        return 1;
    case 'n':
        return 2;
    case 'p':
        return 3;
    case 'c':
        return 4;
    case 't':
        return 5;
    case 0:
        return 6;
    default:
        return -1;
    }
}

// Characters of equal rank are ordered by their code, so that the order stays a strict weak one.
bool termLess(const QueryTerm& a, const QueryTerm& b)
{
    if (a.op != b.op) {
        const int ra = operatorRank(a.op);
        const int rb = operatorRank(b.op);
        return ra != rb ? ra < rb : a.op < b.op;
    }
    // Longer texts come first: under the same operator, "dirt" sorts before "di".
    if (a.text.size() != b.text.size())
        return a.text.size() > b.text.size();
    if (a.text == b.text)
        return a.negated && !b.negated;
    return a.text < b.text;
}

// Fewer terms come first, then the field decides, and the terms themselves only within one field.
// Two groups that are not less than each other either way have the same field and the same terms
// in the same order, which normalized() needs to find duplicates side by side.
bool groupLess(const QueryGroup& a, const QueryGroup& b)
{
    if (a.terms.size() != b.terms.size())
        return a.terms.size() < b.terms.size();
    if (a.field == b.field)
        return std::lexicographical_compare(a.terms.begin(), a.terms.end(), b.terms.begin(), b.terms.end(), termLess);
    const int ra = fieldRank(a.field);
    const int rb = fieldRank(b.field);
    return ra != rb ? ra < rb : a.field < b.field;
}

// Works on one UTF-16 unit at a time, so lowering never changes a length and positions in the
// value stay valid.
QChar lowered(QChar c)
{
    return c.toLower();
}

// The approximate match of an already lowered text; the value is lowered as it is walked.
bool approximately(const QString& loweredText, const QString& value)
{
    const int textSize = loweredText.size();
    if (textSize == 0)
        return true;
    const int valueSize = value.size();
    int start = 0;
    // Looks for the text's characters in order, with at most four others between the first and the
    // last. `count` is the length of that stretch: "dirt" in "d_i_r_t" gives 7 - 4 = 3 and
    // matches. In "d12345dirt" the first pass runs from 0 to 9 and gives 10 - 4 = 6, so the search
    // restarts after the first d, finds the one at 6 and gets 4 - 4 = 0.
    for (;;) {
        int cursor = 0;
        int anchor = -1;
        int count = 0;
        for (int i = start; i < valueSize && cursor < textSize; ++i) {
            if (anchor >= 0)
                ++count;
            if (lowered(value.at(i)) == loweredText.at(cursor)) {
                if (anchor < 0) {
                    anchor = i;
                    count = 1;
                }
                ++cursor;
            }
        }
        // A later start sees only a shorter rest of the value, so it could not complete the text
        // either.
        if (cursor < textSize)
            return false;
        if (count - textSize < 5)
            return true;
        start = anchor + 1;
    }
}

QString lowerEachUnit(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = lowered(c);
    return out;
}

// What a term needs to test a tag, copied out of its query.
struct TermMatcher
{
    explicit TermMatcher(const QueryTerm& term)
        : op(term.op)
        , negated(term.negated)
        , text(term.text)
    {
        // Matching everything still takes a tag to match: "s:-" holds only for records without an
        // 's' tag, because any such tag counts as found and the negation reverses that.
        if (text.isEmpty() || operatorRank(op) < 0) {
            matchesAll = true;
        } else if (op == 0) {
            text = lowerEachUnit(text);
        } else if (op == '#') {
            expression = termExpression(text);
            matchesAll = !expression.isValid();
        }
    }

    // Ignores `negated`, which GroupMatcher applies to the result over all tags, not to each tag.
    bool operator()(const Tag& tag) const
    {
        if (matchesAll)
            return true;
        switch (op) {
        case 0:
            return approximately(text, tag.value);
        case '!':
            return tag.value.contains(text, Qt::CaseInsensitive);
        case '#':
            return expression.match(tag.value).hasMatch();
        case '=':
            return QString::compare(tag.value, text, Qt::CaseInsensitive) == 0;
        case '^':
            return tag.value.startsWith(text, Qt::CaseInsensitive);
        case '$':
            return tag.value.endsWith(text, Qt::CaseInsensitive);
        default:
            return true;
        }
    }

    char op;
    bool negated;
    bool matchesAll = false;
    QString text;
    QRegularExpression expression;
};

struct GroupMatcher
{
    char field;
    std::vector<TermMatcher> terms;

    bool holds(const Record& record) const
    {
        if (terms.empty())
            return true;
        for (const TermMatcher& term : terms) {
            bool found = false;
            for (const Tag& tag : record.tags) {
                if ((field == 0 || tag.kind == field) && term(tag)) {
                    found = true;
                    break;
                }
            }
            // Negation is judged after the tags have been searched: "-wood" holds when no tag
            // matches wood, not when some tag differs from it. Terms are alternatives, so "a,-b"
            // accepts a record that matches a as well as one without a match for b.
            if (found != term.negated)
                return true;
        }
        return false;
    }
};

} // namespace

QString QueryTerm::toString() const
{
    QString out;
    if (negated)
        out += QLatin1Char('-');
    // An empty text is written as an empty quote, so that the term is read back instead of vanishing.
    out += text.isEmpty() && !negated && op == 0 ? QStringLiteral("\"\"") : escapeTermText(text);
    if (op != 0)
        out += QLatin1Char(op);
    return out;
}

QString QueryGroup::toString() const
{
    QStringList texts;
    for (const QueryTerm& term : terms) {
        QString termText = term.toString();
        // Without a field, a first term such as "u:x" would be read back as the field u.
        if (texts.isEmpty() && field == 0 && termText.size() >= 2 && termText.at(1) == QLatin1Char(':'))
            termText.prepend(QLatin1Char('\\'));
        if (!termText.isEmpty())
            texts << termText;
    }
    const QString joined = texts.join(QLatin1Char(kComma));
    if (field == 0)
        return joined;
    // The prefix is written even when no term follows, so "u:" reads back as a group with a field
    // and no terms.
    return QStringLiteral("%1:").arg(QChar::fromLatin1(field)) + joined;
}

QString groupsToString(const QueryGroups& groups)
{
    QStringList texts;
    for (const QueryGroup& group : groups) {
        // Only a group with neither field nor terms writes nothing, such as the one a lone comma
        // parses into. It accepts every record, so leaving it out changes no result.
        const QString text = group.toString();
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(QLatin1Char(kSpace));
}

QString escapeTermText(const QString& text)
{
    // The double quote is escaped too: unescaped, a written query could read back as another one.
    static const QRegularExpression syntax(QStringLiteral("(^-|[!#=^$]$|[ ,\\\\\"])"));
    QString out = text;
    out.replace(syntax, QStringLiteral("\\\\1"));
    return out;
}

bool matchesApproximately(const QString& text, const QString& value)
{
    return approximately(lowerEachUnit(text), value);
}

TagPredicate termPredicate(const QueryTerm& term)
{
    // The closure owns its matcher, so it may outlive `term`. It does not look at `negated`; the
    // caller has to apply that.
    return [matcher = TermMatcher(term)](const Tag& tag) { return matcher(tag); };
}

Query::Query(const QString& text)
{
    Parser(text, groups, problems_).run();
}

Query::Query(const char* latin1)
    : Query(QString::fromLatin1(latin1))
{
}

const QueryGroups& Query::normalized() const
{
    // Computed from `groups` on the first call and then kept, so `groups` should be final by then.
    // That call writes a member although the method is const, so threads sharing one query need
    // their own synchronization. Terms inside a group are not reordered: "a,b" and "b,a" remain
    // two different groups.
    if (!normalized_) {
        QueryGroups sorted = groups;
        std::stable_sort(sorted.begin(), sorted.end(), groupLess);
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        normalized_ = std::move(sorted);
    }
    return *normalized_;
}

QString Query::toString() const
{
    return groupsToString(normalized());
}

RecordPredicate Query::predicate() const
{
    std::vector<GroupMatcher> matchers;
    for (const QueryGroup& group : normalized()) {
        GroupMatcher matcher { group.field, {} };
        matcher.terms.reserve(group.terms.size());
        for (const QueryTerm& term : group.terms)
            matcher.terms.emplace_back(term);
        matchers.push_back(std::move(matcher));
    }
    // Groups are tested in normalized order, those with fewer terms first, and the first that
    // fails ends the test. A query without groups accepts every record. The record is dereferenced
    // unchecked, so it must not be null.
    return [matchers = std::move(matchers)](const Record* record) {
        return std::all_of(
            matchers.begin(), matchers.end(), [record](const GroupMatcher& group) { return group.holds(*record); });
    };
}

uint qHash(const Query& query, uint seed)
{
    // Hashing the normalized text gives "a b" and "b a" the same hash.
    return ::qHash(query.toString(), seed);
}

std::ostream& operator<<(std::ostream& out, const Query& query)
{
    return out << query.toString().toStdString();
}

RecordPredicate predicateFromQuery(const QString& text)
{
    return Query(text).predicate();
}

// True means that the resource fails the query, the reverse of a predicate. The text is parsed on
// every call, so a loop over many resources is better served by one predicateFromQuery().
bool isFilteredOut(AbstractResource& resource, const QString& query)
{
    if (query.isEmpty())
        return false;
    const Record record = resource.hasSelfReference() ? Record(resource.selfReference()) : Record(resource);
    return !predicateFromQuery(query)(&record);
}

QString locationQuery(const QString& contextName)
{
    if (contextName.isEmpty())
        return QString();
    static const QRegularExpression project(QStringLiteral("^project\\d+$"));
    // Numbered project contexts share one location: "project12" gives "s:project=", while
    // "session" stays as it is and gives "s:session=".
    const QString name = project.match(contextName).hasMatch() ? QStringLiteral("project") : contextName;
    QueryGroup group { 's', {} };
    group.terms.push_back({ name, '=', false });
    return group.toString();
}

QString namesQuery(const QStringList& labels)
{
    if (labels.isEmpty())
        return QString();
    QueryGroup group { 'n', {} };
    QSet<QString> seen;
    for (const QString& label : labels) {
        // Duplicates are found by exact comparison, so labels that differ only in case both stay,
        // although '=' ignores case. The labels a, b, a give "n:a=,b=".
        if (seen.contains(label))
            continue;
        seen.insert(label);
        group.terms.push_back({ label, '=', false });
    }
    return group.toString();
}

QString usagesQuery(int usages)
{
    const QSet<QString> keywords = usageKeywords(usages);
    if (keywords.isEmpty())
        return QString();
    QueryGroup group { 'u', {} };
    // The set has no defined order, so the same usages may be written with their terms in another
    // order; the query still selects the same records.
    for (const QString& keyword : keywords)
        group.terms.push_back({ keyword, '=', false });
    return group.toString();
}

const QString& searchHelpText()
{
    // Built once, on the first call, so the colour is the one the style has at that moment. The
    // four-argument arg() fills all places in one pass: %1 is the keyword list, %2 the opening
    // font tag, %3 and %4 the two location names.
    static const QString text = [] {
        const QString font = QStringLiteral("<font color='%1'>").arg(Style::roleColor(1).name());
        return QStringLiteral(
            "\n<h4>Advanced search</h4>\nSearch allows you to perform complex request using syntax & keywords\n"
            "  <ul>\n"
            "    <li style=\"margin-left:-30\">To filter specific %2usages</font>, add keyword to your search : "
            "'%2image</font> ambient' displays all images named ambient.</li>\n"
            "    <li style=\"margin-left:-30\">To add multiple requests, use '%2,</font>' : "
            "'cobalt%2,</font>gold' list 'cobalt %2 + </font>gold'</li>\n"
            "    <li style=\"margin-left:-30\">To search exact name, use '%2!</font>' at the end : "
            "%2di!</font> return '%2di</font>rt' but won't display '%2d</font>r%2i</font>ps'</li>\n"
            "  </ul>\n<h4>Usages Keywords</h4>\n%2%1</font><br/>\nCurrent resources : %2%3</font>, %2%4</font>\n")
            .arg(helpUsageKeywords().join(QStringLiteral(", ")), font, QStringLiteral("project"),
                QStringLiteral("session"));
    }();
    return text;
}

} // namespace Qvx::ResourcesDB
