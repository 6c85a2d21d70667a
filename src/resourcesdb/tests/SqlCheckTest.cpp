/*
 * Compares the database's selections with those of an independent SQL implementation. The records
 * are written to a JSON file, a Python script loads them into SQLite and answers its own list of
 * queries, and each answer is keyed by the query text that produced it. The same text is then run
 * through Database::select, so the queries are listed only in the script.
 */
#include "QueryFixture.h"
#include "resourcesdb/src/Database.h"
#include "resourcesdb/src/Query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx::ResourcesDB {
namespace {

using namespace ResourcesDBTest;

// The fixture's records go to SQLite through a script of our own with hand-written SQL; for every query
// that SQL expresses, the selection's labels come in the same order.
TEST(SqlCheckTest, SelectionsEqualHandWrittenSql)
{
    Registry registry;
    // Created before the resources are added, so the selections below must include what was
    // registered later. It is also destroyed before the registry.
    Database database(nullptr);
    for (const ResourceSpec& spec : fixtureSpecs())
        registry.add(spec);

    Selection all = database.select(0, nullptr);
    all.materialize();
    QJsonArray records;
    for (const Record* record : *all.results) {
        QJsonArray tags;
        for (const Tag& tag : record->tags)
            tags.append(QJsonArray { QString(QChar::fromLatin1(tag.kind)), tag.value });
        records.append(QJsonObject { { "label", record->label }, { "tags", tags } });
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("records.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(records).toJson());
    // Closing writes out what is still buffered, before the script opens the file.
    file.close();

    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/resourcesdb/tests/sql_check.py"), file.fileName(),
            dir.filePath("records.sqlite") });
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QJsonObject answers = QJsonDocument::fromJson(script.readAllStandardOutput()).object();
    // Without this count, an empty answer would skip the loop and the test would pass unchecked.
    ASSERT_EQ(answers.size(), 10);

    for (auto it = answers.begin(); it != answers.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        QStringList expected;
        for (const QJsonValue& label : it.value().toArray())
            expected << label.toString();
        Selection selection = database.select(0, predicateFromQuery(it.key()));
        selection.materialize();
        QStringList labels;
        for (const Record* record : *selection.results)
            labels << record->label;
        EXPECT_FALSE(expected.isEmpty());
        // Equal labels (ignoring case) may stand in either order; everything else is fixed.
        EXPECT_EQ(orderedLabels(labels), expected);
        // The check above sorted the labels and so compared only which ones were found. This one
        // goes through the selection's own order, ignoring case, so "wood" and "Wood" may change
        // places.
        for (int i = 0; i < labels.size() && i < expected.size(); ++i)
            EXPECT_EQ(labels[i].toLower(), expected[i].toLower());
    }
}

} // namespace
} // namespace Qvx::ResourcesDB
