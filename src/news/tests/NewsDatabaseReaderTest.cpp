/*
 * Runs the database reader over a table of small XML fixtures and compares the resulting records,
 * dictionaries and log messages with what each case expects. The same table feeds a second test,
 * which hands the fixtures to xmllint so that their well-formedness does not rest on the reader's
 * own judgement. A third test covers reading from disk and the reports made without a source name.
 * The helpers at the top reach into the result by index and cast to the expected kind.
 */
#include "news/src/NewsDatabaseReader.h"

#include "log/src/Logger.h"
#include "news/src/ExprCondition.h"
#include "news/src/JoinCondition.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace Qvxqt::News;

namespace {

using Item = NewsDocument::Item;
using Kind = NewsDocument::ItemKind;

// A logger whose messages the test reads.
struct CollectingLogger
{
    CollectingLogger()
    {
        // The callback holds this object's address, so a collector must stay where it was
        // constructed. Any severity other than a warning fails the test that caused it.
        logger.setCallback([this](Qvx::Logger::LogSeverity severity, std::string, std::string message) {
            EXPECT_EQ(severity, Qvx::Logger::Warning);
            messages.push_back(QString::fromStdString(message));
        });
    }
    Qvx::Logger logger;
    QStringList messages;
};

// A wrong index or a wrong kind of item throws (out_of_range or bad_cast), which GoogleTest
// reports as a failure of the running test.
const NewsDocument::Text& textAt(const NewsDocument::Composite& composite, size_t i)
{
    return dynamic_cast<const NewsDocument::Text&>(*composite.children.at(i));
}

const NewsDatabaseRecord& recordAt(const NewsDatabase& db, size_t i)
{
    // Stepping an iterator works whatever container holds the records. There is no bounds check,
    // so i must be below the number of records.
    auto it = db.records().begin();
    std::advance(it, i);
    return **it;
}

// The record must have a condition, since a null pointer is dereferenced here. A join in its place
// throws bad_cast.
const ExprCondition& expressionOf(const NewsDatabaseRecord& record)
{
    return dynamic_cast<const ExprCondition&>(*record.condition);
}

// An aggregate whose last two members have defaults, so a case that logs nothing and is
// well-formed can stop after its check.
struct Case
{
    const char* name;
    std::string xml;
    // Null: the read fails.
    std::function<void(const NewsDatabase&)> check;
    // The exact messages expected, in order. In the syntax error case the position 1;35 is the end
    // of the wrong closing tag: 20 characters for the opening newsdb tag, 6 for the news tag and 9
    // for the closing one.
    QStringList reports = {};
    // Concerns XML syntax only. A database with an unsupported version is refused by the reader
    // yet stays true here.
    bool wellFormed = true;
};

// Wraps entries in a database of version 2.
std::string db(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<newsdb version=\"2\">" + body + "</newsdb>\n";
}

const std::vector<Case>& cases()
{
    // Built on the first call and then shared, so both tests that walk the table see the same
    // cases in the same order.
    static const std::vector<Case> table = {
        { "empty database", "<newsdb version=\"2\"/>",
            [](const NewsDatabase& d) {
                EXPECT_TRUE(d.records().empty());
                EXPECT_TRUE(d.dictionaries().empty());
            } },
        { "version 1", "<newsdb version=\"1\"><news/></newsdb>", nullptr },
        { "version 3", "<newsdb version=\"3\"/>", nullptr },
        { "version with a fraction", "<newsdb version=\"2.0\"/>", nullptr },
        { "no version", "<newsdb/>", nullptr },
        { "no newsdb", "<news version=\"2\"/>", nullptr },
        { "syntax error", "<newsdb version=\"2\"><news></newsdb>", nullptr,
            { "Error when parsing content from fixture.xml(1;35): tag mismatch" }, false },
        { "a warning with two texts",
            "<newsdb version=\"2\"><news type=\"warning\"><textDoc><text>one</text><text>two</text></textDoc></news>"
            "</newsdb>",
            [](const NewsDatabase& d) {
                // An ASSERT inside a check leaves only that lambda; the calling loop goes on to
                // compare the messages.
                ASSERT_EQ(d.records().size(), 1u);
                const NewsDocument& doc = recordAt(d, 0).document;
                EXPECT_EQ(doc.type, NewsDocument::Warning);
                ASSERT_EQ(doc.root->children.size(), 2u);
                EXPECT_EQ(textAt(*doc.root, 0).text, "one");
                EXPECT_EQ(textAt(*doc.root, 1).text, "two");
                EXPECT_EQ(doc.root->children[1]->kind, Kind::Text);
                // An entry without a cond element has a null condition, not an empty join.
                EXPECT_EQ(recordAt(d, 0).condition, nullptr);
            } },
        { "a type in capitals",
            "<newsdb version=\"2\"><news type=\"WARNING\"><textDoc/></news><news type=\"error\"/></newsdb>",
            [](const NewsDatabase& d) {
                ASSERT_EQ(d.records().size(), 2u);
                // Type keywords are matched exactly, so "WARNING" counts as unknown and gives
                // None.
                EXPECT_EQ(recordAt(d, 0).document.type, NewsDocument::None);
                // A record without any document still exists.
                EXPECT_EQ(recordAt(d, 1).document.root, nullptr);
            } },
        { "the last document wins, a condition after it keeps it",
            db("<news><textDoc><text>first</text></textDoc><textDoc><text>second</text></textDoc>"
               "<cond op=\"exist\" left=\"os[name]\"/></news>"),
            [](const NewsDatabase& d) {
                const NewsDatabaseRecord& r = recordAt(d, 0);
                // The second textDoc replaces the first instead of adding to it, and the cond that
                // follows leaves it in place.
                EXPECT_EQ(textAt(*r.document.root, 0).text, "second");
                EXPECT_EQ(expressionOf(r).op, ExprCondition::Exist);
                EXPECT_EQ(expressionOf(r).left, "os[name]");
                // The "exist" operator needs no right side; a missing attribute reads as an empty
                // string.
                EXPECT_EQ(expressionOf(r).right, "");
            } },
        { "conditions that are not",
            db("<news><cond op=\"equal\" left=\"a\"/></news><news><cond op=\"nope\" left=\"a\" right=\"b\"/></news>"
               "<news><cond op=\"equal\" right=\"b\"/></news><news><cond op=\"equal\" left=\"\" right=\"\"/></news>"),
            [](const NewsDatabase& d) {
                // Three ways to lose a condition: "equal" without a right side, an unknown
                // operator, and a missing left side. The record itself remains each time.
                EXPECT_EQ(recordAt(d, 0).condition, nullptr);
                EXPECT_EQ(recordAt(d, 1).condition, nullptr);
                EXPECT_EQ(recordAt(d, 2).condition, nullptr);
                // Present but empty attributes are kept.
                EXPECT_EQ(expressionOf(recordAt(d, 3)).op, ExprCondition::Equal);
            } },
        { "a join keeps its valid children",
            db("<news><cond op=\"or\" not=\"TrUe\"><cond op=\"starts_with\" left=\"appInfo[version]\" right=\"2\"/>"
               "<cond op=\"equal\" left=\"x\"/><text>t</text></cond></news>"
               "<news><cond op=\"and\"/></news>"),
            [](const NewsDatabase& d) {
                const auto& join = dynamic_cast<const JoinCondition&>(*recordAt(d, 0).condition);
                EXPECT_EQ(join.join, JoinCondition::Or);
                EXPECT_TRUE(join.negated);
                // Of the three children only the first survives: the second lacks its right side
                // and the third is not a condition. One bad child does not void the join.
                ASSERT_EQ(join.conditions.size(), 1u);
                const auto& only = dynamic_cast<const ExprCondition&>(*join.conditions.front());
                EXPECT_EQ(only.op, ExprCondition::StartsWith);
                // Negation belongs to the join alone and is not handed down to its children.
                EXPECT_FALSE(only.negated);
                // A join with no children at all is still a condition, unlike an incomplete
                // expression.
                EXPECT_TRUE(dynamic_cast<const JoinCondition&>(*recordAt(d, 1).condition).conditions.empty());
            } },
        { "what negates",
            db("<news><cond op=\"exist\" left=\"a\" not=\"1\"/></news><news><cond op=\"exist\" left=\"a\" "
               "not=\"TRUE\"/>"
               "</news><news><cond op=\"exist\" left=\"a\" not=\"yes\"/></news><news><cond op=\"exist\" left=\"a\" "
               "not=\"0\"/></news>"),
            [](const NewsDatabase& d) {
                // "1" and "true" in any mix of cases negate. Other words, "yes" among them, count
                // as false.
                EXPECT_TRUE(recordAt(d, 0).condition->negated);
                EXPECT_TRUE(recordAt(d, 1).condition->negated);
                EXPECT_FALSE(recordAt(d, 2).condition->negated);
                EXPECT_FALSE(recordAt(d, 3).condition->negated);
            } },
        { "an aliased document shared by two entries",
            db("<textDoc alias=\"notes\"><text>shared</text></textDoc><news><textDoc alias=\"notes\"/></news>"
               "<news type=\"info\"><textDoc alias=\"notes\"/></news>"),
            [](const NewsDatabase& d) {
                ASSERT_EQ(d.records().size(), 2u);
                // Compares pointers: both entries hold the very same root, not equal copies.
                EXPECT_EQ(recordAt(d, 0).document.root, recordAt(d, 1).document.root);
                EXPECT_EQ(textAt(*recordAt(d, 0).document.root, 0).text, "shared");
                // The type comes from each news element, so entries that share a root can still
                // differ in it.
                EXPECT_EQ(recordAt(d, 0).document.type, NewsDocument::None);
                EXPECT_EQ(recordAt(d, 1).document.type, NewsDocument::Info);
            } },
        { "a reference before its definition",
            db("<news><textDoc alias=\"later\"/></news><news><textDoc alias=\"later\"/></news>"
               "<textDoc alias=\"later\"><text>defined</text></textDoc><news><textDoc alias=\"later\"/></news>"),
            [](const NewsDatabase& d) {
                ASSERT_EQ(d.records().size(), 3u);
                // An unknown alias gives an empty root, not a null one. The second reference gets
                // that same root, which is why the case expects a single message for two
                // references.
                EXPECT_TRUE(recordAt(d, 0).document.root->children.empty());
                EXPECT_EQ(recordAt(d, 0).document.root, recordAt(d, 1).document.root);
                // The later definition serves only references that come after it; the two earlier
                // entries keep their empty root.
                EXPECT_EQ(textAt(*recordAt(d, 2).document.root, 0).text, "defined");
            },
            { "Alias 'later' not found" } },
        { "texts keep their markup",
            db("<news><textDoc><text>word</text><text>word <b>bold</b></text><text alias=\"t\">own</text><text/>"
               "<unknown><text>lost</text></unknown></textDoc></news>"),
            [](const NewsDatabase& d) {
                const NewsDocument::Composite& root = *recordAt(d, 0).document.root;
                // Five elements go in and four come out, as an unknown element is dropped together
                // with the text inside it.
                ASSERT_EQ(root.children.size(), 4u);
                EXPECT_EQ(textAt(root, 0).text, "word");
                // Inner markup is kept as written, and a text ending in a nested element gains a
                // line break.
                EXPECT_EQ(textAt(root, 1).text, "word <b>bold</b>\n");
                // With an attribute present the element's own opening tag stays in the text.
                EXPECT_EQ(textAt(root, 2).text, "<text alias=\"t\">own");
                // An empty element is kept as its own tag and a line break, so it does not read as
                // an empty string.
                EXPECT_EQ(textAt(root, 3).text, "<text/>\n");
            } },
        { "titles, lists and groups",
            db("<news><textDoc><title><text>T</text></title><group title=\"G\"><list><text>a</text><text>b</text>"
               "</list></group><group/></textDoc></news>"),
            [](const NewsDatabase& d) {
                const NewsDocument::Composite& root = *recordAt(d, 0).document.root;
                ASSERT_EQ(root.children.size(), 3u);
                EXPECT_EQ(root.children[0]->kind, Kind::Title);
                // Attributes such as the title are read from the derived type, so the item is cast
                // before it is looked at.
                const auto& group = dynamic_cast<const NewsDocument::Group&>(*root.children[1]);
                EXPECT_EQ(group.title, "G");
                const auto& list = dynamic_cast<const NewsDocument::List&>(*group.children.at(0));
                EXPECT_EQ(textAt(list, 1).text, "b");
                // A group without a title attribute has an empty title and is kept even with no
                // children.
                EXPECT_EQ(dynamic_cast<const NewsDocument::Group&>(*root.children[2]).title, "");
            } },
        { "dictionaries",
            db("<dict name=\"d\"><variable name=\"a\" value=\"1\"/></dict><dict name=\"d\"><variable name=\"b\" "
               "value=\"2\"/><variable name=\"c\" value=\"\"/><variable name=\"\" value=\"3\"/><other/></dict>"
               "<dict><variable name=\"x\" value=\"y\"/></dict>"),
            [](const NewsDatabase& d) {
                // Three dict elements leave one dictionary: the two named "d" share an entry and
                // the nameless one is skipped.
                ASSERT_EQ(d.dictionaries().size(), 1u);
                const Dictionary& dict = *d.dictionaries().at("d");
                // The later "d" replaces the earlier one whole; their variables are not merged.
                EXPECT_FALSE(dict.contains("a"));
                EXPECT_EQ(dict.variable("b").value, "2");
                EXPECT_FALSE(dict.contains("c"));
                // Only "b" counts, because an empty value, an empty name and an element that is
                // not a variable are each ignored.
                EXPECT_EQ(dict.variables().size(), 1u);
                EXPECT_EQ(dict.description(), "");
            } },
    };
    return table;
}

TEST(NewsDatabaseReader, ReadsEachFixtureAsItsCaseSays)
{
    // One reader serves every case, whereas the logger is made anew in the loop so that no message
    // carries over into the next case.
    const NewsDatabaseReader reader;
    for (const Case& c : cases()) {
        // Adds the case's name to any failure below, including those raised inside its check.
        SCOPED_TRACE(c.name);
        CollectingLogger log;
        const auto database
            = reader.readData(QByteArray::fromStdString(c.xml), &log.logger, QStringLiteral("fixture.xml"));
        if (c.check) {
            // Guards the dereference on the next line. Unlike an ASSERT within a check, this one
            // ends the whole test and skips the remaining cases.
            ASSERT_NE(database, nullptr);
            c.check(*database);
        } else {
            EXPECT_EQ(database, nullptr);
        }
        // One comparison covers number, order and wording. A case without reports demands silence,
        // so a refused version gives null and no message.
        EXPECT_EQ(log.messages.join("|").toStdString(), c.reports.join("|").toStdString());
    }
}

// Needs xmllint on the search path; if it cannot be started, the wait below returns false and the
// test fails.
TEST(NewsDatabaseReader, AnIndependentParserAcceptsTheWellFormedFixtures)
{
    QStringList files;
    int i = 0;
    for (const Case& c : cases()) {
        const QString path = Qvx::testTempDir() + QStringLiteral("/news-fixture-%1.xml").arg(i++);
        // Closed by its destructor at the end of each round, so the bytes are on disk before
        // xmllint starts.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.xml.c_str());
        // The malformed fixture is moved to the front, where first() finds it and mid(1) leaves it
        // out. This holds for exactly one malformed case: a second would push the first in among
        // the good files.
        if (c.wellFormed)
            files << path;
        else
            files.prepend(path); // checked alone below
    }
    QProcess lint;
    // All good files go in one run, whose exit code is 0 only when each of them parses.
    lint.start(QStringLiteral("xmllint"), QStringList { "--noout" } + files.mid(1));
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    // The same process object may be started again because the first run has finished.
    lint.start(QStringLiteral("xmllint"), { "--noout", files.first() });
    ASSERT_TRUE(lint.waitForFinished(30000));
    // Shows that xmllint does reject bad input, which gives the zero above its meaning.
    EXPECT_NE(lint.exitCode(), 0) << "the malformed fixture is malformed";
}

TEST(NewsDatabaseReader, ReadsFilesByPathOrUrlAndReportsSyntaxErrorsWithoutASourceName)
{
    const QString path = Qvx::testTempDir() + QStringLiteral("/newsdb-en_US-v2.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(db("<news><textDoc><text>from a file</text></textDoc></news>").c_str());
    // Flushes the buffered text; without it the reader could find an empty file.
    file.close();
    const NewsDatabaseReader reader;
    CollectingLogger log;
    // The plain path and the file URL must lead to the same content.
    for (const QString& name : { path, QUrl::fromLocalFile(path).toString() }) {
        const auto database = reader.readFile(name, &log.logger);
        ASSERT_NE(database, nullptr) << name.toStdString();
        EXPECT_EQ(textAt(*recordAt(*database, 0).document.root, 0).text, "from a file");
    }
    // A missing file gives null without a message, which the next line confirms for all three
    // reads.
    EXPECT_EQ(reader.readFile(path + ".missing", &log.logger), nullptr);
    EXPECT_TRUE(log.messages.isEmpty());

    // With no source name given, the report speaks of "XML content" where the table's case names
    // its file.
    EXPECT_EQ(reader.readData("<newsdb", &log.logger), nullptr);
    ASSERT_EQ(log.messages.size(), 1);
    // Pins the line number but leaves the column open.
    EXPECT_TRUE(log.messages[0].startsWith("Error when parsing XML content (1;")) << log.messages[0].toStdString();
    // Without a logger nothing is reported, and nothing fails.
    EXPECT_EQ(reader.readData("<newsdb", nullptr), nullptr);
}

} // namespace
