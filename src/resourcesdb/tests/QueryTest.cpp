/*
 * Runs the search language for resources from its text to the records it selects. A query string
 * is parsed into groups of terms, normalised, written out again and turned into a predicate, which
 * is tried on a record of each fixture resource and compared with labels worked out by hand. The
 * tests that need no such table look at the stages in between: the parsed terms, the reported
 * problems, approximate matching, escaping, and the helpers that build query text. No Database
 * takes part, so a failure here points at the query code or at how a record is made.
 */
#include "resourcesdb/src/Query.h"

#include "QueryFixture.h"
#include "resourcesdb/src/Keywords.h"

#include <QSet>
#include <gtest/gtest.h>

namespace Qvx::ResourcesDB {
namespace {

using namespace ResourcesDBTest;

// A new instance is built for each test, so what one test does to the registry cannot reach the
// next.
struct QueryFixture : ::testing::Test
{
    QueryFixture()
    {
        // Records and registry owners both follow the order of the specs, so an index into
        // fixtureSpecs() finds the same resource in either.
        for (const ResourceSpec& spec : fixtureSpecs())
            records.emplace_back(*registry.add(spec));
    }

    // Tries the predicate on one record after another. The labels are sorted before they are
    // returned, so a comparison does not depend on the order of the fixture.
    QStringList accepted(const RecordPredicate& predicate) const
    {
        QStringList labels;
        for (const Record& record : records) {
            if (predicate(&record))
                labels << record.label;
        }
        return orderedLabels(labels);
    }
    // The comparison is exact: excluding "wood" still leaves "Wood" in the result. An empty list
    // gives all thirty labels.
    QStringList allBut(const QStringList& excluded) const
    {
        QStringList labels;
        for (const Record& record : records) {
            if (!excluded.contains(record.label))
                labels << record.label;
        }
        return orderedLabels(labels);
    }

    // Declared before the records and therefore destroyed after them.
    Registry registry;
    std::vector<Record> records;
};

// Groups that hold for every record and have no text: they cannot survive writing, and need not.
QueryGroups withoutSilentGroups(const QueryGroups& groups)
{
    // A group such as "u:" has no terms either, but it is kept because its field still gives it a
    // text.
    QueryGroups out;
    for (const QueryGroup& group : groups) {
        if (group.field != 0 || !group.terms.empty())
            out.push_back(group);
    }
    return out;
}

// Every row is checked by two routes, through a Query object and straight from the text, and then
// once more after its normalised text has been parsed again.
TEST_F(QueryFixture, GoodAndBadQueries)
{
    struct Row
    {
        QString query;
        QString text; // the normalised text
        QStringList labels;
        // Also the short way to say that everything passes: an empty list of labels together with
        // true.
        bool allBut = false; // labels lists the records that do not pass
    };
    // Rust belongs here because usages are flags and it carries both texture and mask.
    const QStringList texture = { "Dark Wood Planks", "Oak Bark", "Rust", "wood", "Wood" };
    const QString tenKilobytes(10000, QLatin1Char('x'));
    // Spaces join groups that must all hold and commas join alternatives, so "cobalt gold" finds
    // one record and "cobalt,gold" four. A plain term allows small gaps: "di" finds "drips", while
    // "di!" wants the letters side by side and drops it. The minus sign works behind the field:
    // "u:-texture" leaves out the five texture records, but "-u:texture" rejects the literal text
    // "u:texture", which no record has, so all pass. A broken expression such as "[#" lets
    // everything through instead of nothing.
    const std::vector<Row> rows = {
        { "", "", {}, true },
        { "u:", "u:", {}, true },
        { "   ", "", {}, true },
        { "-", "-", {} },
        { "wood", "wood", { "Dark Wood Planks", "Oak Bark", "wood", "Wood" } },
        { "u:wood", "u:wood", {} },
        { "di", "di", { "dirt", "drips", "Studio Light" } },
        { "di!", "di!", { "dirt", "Studio Light" } },
        { "ab", "ab", { "a1234b", "Oak Bark" } },
        { "cobalt,gold", "cobalt,gold", { "cobalt", "cobalt gold", "gold", "Gold Smart" } },
        { "cobalt gold", "cobalt gold", { "cobalt gold" } },
        { "gold  cobalt", "cobalt gold", { "cobalt gold" } },
        // Every tag holding an "a" and one holding a "b": "basematerial" has both.
        { "b a", "a b",
            { "a123456b", "a1234b", "Brush Hard", "cobalt", "cobalt gold", "gold", "Iron", "Oak Bark", "PBR Shader" } },
        { "-u:texture", "-u:texture", {}, true },
        { "u:-texture", "u:-texture", texture, true },
        { "u:Texture=", "u:Texture=", texture },
        { "U:texture", "U:texture", {} },
        { "[#", "[#", {}, true },
        { "u:[#", "u:[#", {}, true },
        { "b,a u:x t:y", "u:x t:y b,a", {} },
        { "a!b", "a!b", {} },
        { "abc!!", "abc\\!!", {} },
        { "abc\\!", "abc\\!", {} },
        { "\"x, y\"=", "x\\,\\ y=", {} },
        { "\"a\\\"b\"", "a\\\\\\\"b", {} },
        { "\\-dash eq\\=", "\\-dash eq\\=", {} },
        { "u:texture= wood!", "u:texture= wood!", { "Dark Wood Planks", "Oak Bark", "wood", "Wood" } },
        { "wood! u:texture=", "u:texture= wood!", { "Dark Wood Planks", "Oak Bark", "wood", "Wood" } },
        { "n:wood=", "n:wood=", { "wood", "Wood" } },
        { "n:wood= n:wood=", "n:wood=", { "wood", "Wood" } },
        { "s:project=", "s:project=", { "cobalt", "cobalt gold", "gold" } },
        { "p:/shelf/materials^", "p:/shelf/materials^", { "Dark Wood Planks" } },
        { "p:/a/=", "p:/a/=", { "wood" } },
        { "c:grunge$", "c:grunge$", { "drips" } },
        { "t:metal", "t:metal", { "Iron", "Rust" } },
        { "n:^d.*s$#", "n:^d.*s\\$#", { "Dark Wood Planks", "drips" } },
        { "u:texture,alpha -n:rust", "-n:rust u:texture,alpha",
            { "Dark Wood Planks", "dirt", "drips", "Oak Bark", "Rust", "wood", "Wood" } },
        { "u:texture,alpha n:-rust", "n:-rust u:texture,alpha",
            { "Dark Wood Planks", "dirt", "drips", "Oak Bark", "wood", "Wood" } },
        { "x ,y", "x y", {} },
        { "u:image,colorlut=", "u:image,colorlut=", { "Warm LUT" } },
        { "n:untitled=", "n:untitled=", { "Untitled" } },
        // Malformed input keeps a meaning and never breaks the reader.
        { "\"unclosed", "unclosed", {} },
        { "wood \"dark w", "dark\\ w wood", { "Dark Wood Planks" } },
        { "wood\\", "wood", { "Dark Wood Planks", "Oak Bark", "wood", "Wood" } },
        { "u:,,", "u:", {}, true },
        { ",", "", {}, true },
        { "n:", "n:", {}, true },
        { tenKilobytes, tenKilobytes, {} },
        { QStringLiteral("wo\tod"), QStringLiteral("wo\tod"), {} },
        { QStringLiteral("\x01:wood"), QStringLiteral("\x01:wood"), {} },
        { QStringLiteral("u:\"\""), QStringLiteral("u:\"\""), {}, true },
    };
    for (const Row& row : rows) {
        // Cut to sixty characters so that the row of ten thousand does not flood the failure
        // output.
        SCOPED_TRACE(row.query.left(60).toStdString());
        const Query query(row.query);
        EXPECT_EQ(query.toString(), row.text);
        const QStringList labels = row.allBut ? allBut(row.labels) : orderedLabels(row.labels);
        EXPECT_EQ(accepted(query.predicate()), labels);
        EXPECT_EQ(accepted(predicateFromQuery(row.query)), labels);

        // What is written reads back as the same query.
        const Query reread(query.toString());
        // The comparison is made on normalised groups because writing reorders them and drops
        // repeats: "wood! u:texture=" comes back as "u:texture= wood!".
        EXPECT_EQ(withoutSilentGroups(reread.normalized()), withoutSilentGroups(query.normalized()));
        EXPECT_EQ(accepted(reread.predicate()), labels);
        // Equal queries must hash alike, or they could not serve as keys in a QHash or QSet.
        EXPECT_EQ(qHash(reread), qHash(query));
    }
}

TEST_F(QueryFixture, TermsGroupsAndProblemsAsParsed)
{
    // The parsed pieces, before normalisation.
    const Query query(QStringLiteral("-u:texture u:-texture a!b abc!! \"x, y\"= \"a\\\"b\" ,b"));
    // An assertion that stops the test, since the lines below index into the groups. The space
    // within the quotes does not split, which is why there are seven groups and not eight.
    ASSERT_EQ(query.groups.size(), 7u);
    // Takes the first term of a group; at() throws if the group has none.
    const auto term = [&](size_t group) { return query.groups[group].terms.at(0); };
    EXPECT_EQ(query.groups[0].field, 0);
    // With the minus sign in front, "u:" is no longer read as a field: the group has field 0 and
    // the prefix stays in the term's text.
    EXPECT_EQ(term(0), (QueryTerm { "u:texture", 0, true }));
    EXPECT_EQ(query.groups[1].field, 'u');
    EXPECT_EQ(term(1), (QueryTerm { "texture", 0, true }));
    // An operator counts only at the end of a term, so the "!" in the middle is ordinary text.
    EXPECT_EQ(term(2), (QueryTerm { "a!b", 0, false }));
    // Only the last "!" is taken as the operator; the one before it remains in the text.
    EXPECT_EQ(term(3), (QueryTerm { "abc!", '!', false }));
    EXPECT_EQ(term(4), (QueryTerm { "x, y", '=', false }));
    // Within quotes a backslash keeps the next quote from closing the term, yet stays in the text
    // itself. This is why the normalised form has to escape both characters.
    EXPECT_EQ(term(5), (QueryTerm { "a\\\"b", 0, false }));
    // The comma in front adds no empty term before "b".
    EXPECT_EQ(term(6), (QueryTerm { "b", 0, false }));
    EXPECT_TRUE(query.problems().empty());

    struct Row
    {
        QString query;
        std::vector<std::pair<QueryProblem::Kind, int>> problems;
    };
    // Positions are offsets from zero into the query as typed. In the first row "wood" and the
    // space fill 0 to 4, so the open quote is at 5; in the third, "q:y" starts at 14. Field
    // letters respect case, so "U" is unknown although "u" is a field.
    const Row rows[] = {
        { "wood \"dark", { { QueryProblem::UnclosedQuote, 5 } } },
        { "a [# b (x#",
            { { QueryProblem::InvalidRegularExpression, 2 }, { QueryProblem::InvalidRegularExpression, 7 } } },
        { "U:texture n:x q:y", { { QueryProblem::UnknownField, 0 }, { QueryProblem::UnknownField, 14 } } },
        { "t:\"a b\" ok", {} },
    };
    for (const Row& row : rows) {
        std::vector<std::pair<QueryProblem::Kind, int>> found;
        const Query query(row.query);
        for (const QueryProblem& problem : query.problems()) {
            found.emplace_back(problem.kind, problem.position);
            EXPECT_FALSE(problem.message.isEmpty());
        }
        // Comparing the whole lists also fixes the number of problems and their order from left to
        // right.
        EXPECT_EQ(found, row.problems) << row.query.toStdString();
    }
    // The regular expression's own complaint, in Qt's words.
    const Query invalid("[#");
    // The expected words come from QRegularExpression at run time, so the test does not depend on
    // how Qt phrases them.
    const QString message = invalid.problems().at(0).message;
    EXPECT_TRUE(message.contains(QRegularExpression("[#").errorString())) << message.toStdString();
}

TEST(QueryTest, ApproximateMatchAndEscaping)
{
    // Letters must come in order, ignoring case, with a limited gap: four characters between "a"
    // and "b" pass, six do not. In "a123456ab" the first "a" is too far away, so the search has to
    // try again from the second. An empty term matches any value, but an empty value matches only
    // the empty term.
    const std::tuple<const char*, const char*, bool> matches[] = { { "", "", true }, { "", "x", true },
        { "x", "", false }, { "ab", "a1234b", true }, { "ab", "a123456b", false }, { "ab", "a123456ab", true },
        { "AB", "xaYb", true }, { "wood", "worn wood", true }, { "abc", "acb", false } };
    for (const auto& [text, value, expected] : matches)
        EXPECT_EQ(matchesApproximately(QString::fromLatin1(text), QString::fromLatin1(value)), expected)
            << text << " in " << value;

    // Characters are escaped only where they would have a meaning: a minus sign at the start, an
    // operator at the end, and spaces, commas, quotes and backslashes anywhere.
    const std::pair<const char*, const char*> escapes[] = { { "-a", "\\-a" }, { "a-", "a-" }, { "a=", "a\\=" },
        { "=a", "=a" }, { "a b,c", "a\\ b\\,c" }, { "a\\b", "a\\\\b" }, { "say \"hi\"", "say\\ \\\"hi\\\"" } };
    for (const auto& [text, escaped] : escapes) {
        EXPECT_EQ(escapeTermText(QString::fromLatin1(text)), QString::fromLatin1(escaped)) << text;
        const Query reread(QString::fromLatin1(escaped));
        // A single group shows that no space was left unescaped to split the text.
        ASSERT_EQ(reread.groups.size(), 1u);
        EXPECT_EQ(reread.groups[0].terms.at(0).text, QString::fromLatin1(text));
    }
    // Equal when normalised alike; writable to a stream as its text.
    EXPECT_EQ(Query("b a"), Query("a  b a"));
    EXPECT_NE(Query("a"), Query("a!"));
    // Streaming writes the normalised text, so the group with a field moves to the front.
    std::ostringstream out;
    out << Query("wood u:texture");
    EXPECT_EQ(out.str(), "u:texture wood");
}

TEST_F(QueryFixture, ReadyMadeQueriesAndTheResourceTest)
{
    EXPECT_EQ(locationQuery(QString()), QString());
    // Digits at the end of "project12" are dropped, so one query serves every numbered project. In
    // "project12a" they are not at the end and stay.
    EXPECT_EQ(locationQuery(QStringLiteral("project12")), QStringLiteral("s:project="));
    EXPECT_EQ(locationQuery(QStringLiteral("project12a")), QStringLiteral("s:project12a="));
    EXPECT_EQ(locationQuery(QStringLiteral("my shelf")), QStringLiteral("s:my\\ shelf="));
    EXPECT_EQ(namesQuery({}), QString());
    // Repeats are removed by exact text and the first one keeps its place, so "wood" and "Wood"
    // both remain.
    EXPECT_EQ(namesQuery({ "wood", "iron", "wood", "Wood" }), QStringLiteral("n:wood=,iron=,Wood="));
    EXPECT_EQ(usagesQuery(0), QString());
    EXPECT_EQ(usagesQuery(0x10), QStringLiteral("u:texture="));
    // Two usage bits give two terms in one group, which means either usage is enough.
    const Query both(usagesQuery(0x18));
    ASSERT_EQ(both.groups.size(), 1u);
    EXPECT_EQ(both.groups[0].terms.size(), 2u);
    EXPECT_EQ(accepted(both.predicate()),
        orderedLabels({ "Dark Wood Planks", "Oak Bark", "Rust", "wood", "Wood", "dirt", "drips" }));
    // The query made for project7 finds the resources of project3, since the number is gone from
    // it.
    EXPECT_EQ(
        accepted(predicateFromQuery(locationQuery("project7"))), orderedLabels({ "cobalt", "gold", "cobalt gold" }));

    // Index 10 is Rust in fixtureSpecs(); inserting a spec before it would change the resource
    // tested here.
    AbstractResource* rust = registry.owners.at(10)->get();
    EXPECT_FALSE(isFilteredOut(*rust, QString()));
    EXPECT_FALSE(isFilteredOut(*rust, QStringLiteral("t:metal u:alpha=")));
    // One failing group is enough: Rust is a texture, but "-rust" rules it out.
    EXPECT_TRUE(isFilteredOut(*rust, QStringLiteral("u:texture= -rust")));
    // The result has the same sense as isFilteredOut: true for Rust, which is texture and mask,
    // against a query for brush.
    EXPECT_TRUE(resourceMatchesQuery(*rust, QStringLiteral("u:brush")));
    // A resource without a context and without an entry in the registry's owners can be tested
    // too.
    FakeResource loose(QStringLiteral("loose"), nullptr);
    EXPECT_FALSE(isFilteredOut(loose, QStringLiteral("n:loose=")));
}

TEST(QueryTest, SearchHelpText)
{
    const QString& help = searchHelpText();
    // Compares addresses: both functions must return the same string object, not equal copies.
    EXPECT_EQ(&help, &queryHelpText());
    EXPECT_TRUE(help.startsWith(QStringLiteral("\n<h4>Advanced search</h4>\nSearch allows you")));
    EXPECT_TRUE(help.contains(QStringLiteral("<font color='#1a8dff'>basematerial, environment, colorlut, alpha, "
                                             "texture, filter, emitter, receiver, procedural, brush, particle, "
                                             "tool, shader, generator, smartmaterial, smartmask</font><br/>")));
    EXPECT_TRUE(help.endsWith(QStringLiteral(
        "Current resources : <font color='#1a8dff'>project</font>, <font color='#1a8dff'>session</font>\n")));
    EXPECT_TRUE(help.contains(QStringLiteral("<li style=\"margin-left:-30\">To add multiple requests, use "
                                             "'<font color='#1a8dff'>,</font>'")));
    // A "%2" left over would mean that a placeholder of the text was not filled in.
    EXPECT_FALSE(help.contains(QStringLiteral("%2")));
}

} // namespace
} // namespace Qvx::ResourcesDB
