// Step 32: graph URLs of procedural packages name the graph by its resource name. The label cache lives for the
// process: every test uses package names of its own and starts from an empty cache.

#include "StoredTrees.h"
#include "log/src/LogManager.h"
#include "paintdata/src/ProceduralPackageLookup.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <atomic>
#include <map>
#include <thread>

using namespace StoredTrees;
using Qvx::PaintDataMigration::IProceduralPackageLookup;
using Qvx::PaintDataMigration::ProceduralGraphInfo;

namespace {

// Packages by name; every opening is counted and its URL kept.
class FakePackages : public IProceduralPackageLookup
{
public:
    std::map<QString, std::vector<ProceduralGraphInfo>> packages;
    std::atomic<int> openings { 0 };
    QMutex mutex;
    std::vector<std::pair<QUrl, QByteArray>> opened;

    std::optional<std::vector<ProceduralGraphInfo>> packageGraphs(
        const QUrl& url, const QString& packageName, const QByteArray& version) override
    {
        ++openings;
        {
            QMutexLocker lock(&mutex);
            opened.emplace_back(url, version);
        }
        const auto it = packages.find(packageName);
        if (it == packages.end())
            return std::nullopt;
        return it->second;
    }
};

class Warnings : public Qvx::ILogDelegate
{
public:
    QStringList texts;
    void log(Qvx::LogSeverity severity, const Qvx::LogChannel&, const QString& message) override
    {
        if (severity == Qvx::LogSeverity::Warning)
            texts << message;
    }
};

class GraphUrlRewrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        packages = std::make_shared<FakePackages>();
        Qvx::PaintDataMigration::setProceduralPackageLookup(packages);
        // A repeated run would otherwise find what the previous run's packages told.
        Qvx::PaintDataMigration::forgetProceduralGraphLabels();
        // While the manager buffers, a new delegate first gets every earlier message of the process.
        Qvx::LogManager_::instance()->stopBuffering();
        warnings = QSharedPointer<Warnings>::create();
        Qvx::LogManager_::instance()->addDelegate(warnings);
    }
    void TearDown() override
    {
        Qvx::LogManager_::instance()->removeDelegate(warnings);
        Qvx::PaintDataMigration::setProceduralPackageLookup(nullptr);
    }

    // The stored value after the step, the value held by a procedural source.
    std::string migrated(const std::string& url)
    {
        DynamicValue root = dict("DataProcedural", { { "urlToTvsRes", bytes(url) } });
        runStep(32, root);
        return at(root, "urlToTvsRes").byteArray();
    }

    std::shared_ptr<FakePackages> packages;
    QSharedPointer<Warnings> warnings;
};

} // namespace

TEST_F(GraphUrlRewrite, TextsThatAreNotGraphUrlsAreLeftAlone)
{
    packages->packages["plain"] = { { "Label", "graph" } };
    for (const char* text : { "", "Label", "resource://shelf/plain/Label.png", "/plain/Label?version=a.zip",
             "/plain/Label?revision=a.tvar", "plain/Label?version=a.tvar", "file:///plain/Label?version=a.tvar" }) {
        EXPECT_EQ(migrated(text), text);
    }
    // Values of other kinds are not texts at all.
    DynamicValue root = dict("DataProcedural", { { "urlToTvsRes", u(3) } });
    runStep(32, root);
    EXPECT_TRUE(sameTree(root, dict("DataProcedural", { { "urlToTvsRes", u(3) } })));
    EXPECT_EQ(packages->openings, 0);
}

TEST_F(GraphUrlRewrite, RelativeAndContextUrlsNameTheGraph)
{
    packages->packages["rust"] = { { "Rust Fine", "rust_fine" }, { "Rust Coarse", "rust_coarse" } };
    EXPECT_EQ(migrated("/rust/Rust Fine?version=1a2b.tvar"), "/rust_fine?version=1a2b.tvar");
    ASSERT_EQ(packages->opened.size(), 1u);
    // A relative URL is looked up in the application's own context.
    EXPECT_EQ(packages->opened[0].first.scheme(), "resource");
    EXPECT_EQ(packages->opened[0].first.host(), "qvx");
    EXPECT_EQ(packages->opened[0].second, "1a2b.tvar");

    EXPECT_EQ(
        migrated("resource://shelf/rust/Rust Coarse?version=77.tvar"), "resource://shelf/rust_coarse?version=77.tvar");
    ASSERT_EQ(packages->opened.size(), 2u);
    EXPECT_EQ(packages->opened[1].first.host(), "shelf");
}

TEST_F(GraphUrlRewrite, EachPackageVersionIsOpenedOnce)
{
    packages->packages["wood"] = { { "Oak", "oak" }, { "Pine", "pine" } };
    EXPECT_EQ(migrated("/wood/Oak?version=v1.tvar"), "/oak?version=v1.tvar");
    // Another graph of the same package and version comes from what the first opening learnt.
    EXPECT_EQ(migrated("/wood/Pine?version=v1.tvar"), "/pine?version=v1.tvar");
    EXPECT_EQ(migrated("/wood/Oak?version=v1.tvar"), "/oak?version=v1.tvar");
    EXPECT_EQ(packages->openings, 1);
    // Another version of the package is another package.
    EXPECT_EQ(migrated("/wood/Oak?version=v2.tvar"), "/oak?version=v2.tvar");
    EXPECT_EQ(packages->openings, 2);
}

TEST_F(GraphUrlRewrite, UrlsAnywhereInTheTreeAreRewritten)
{
    packages->packages["stone"] = { { "Granite", "granite" } };
    const std::string stored = "/stone/Granite?version=s.tvar";
    const std::string rewritten = "/granite?version=s.tvar";
    DynamicValue root = dict("DataDocument",
        { { "list", list({ bytes(stored), bytes("other") }) },
            { "deep", dict(nullptr, { { "nested", dict("Whatever", { { "url", bytes(stored) } }) } }) } });
    runStep(32, root);
    EXPECT_TRUE(sameTree(root,
        dict("DataDocument",
            { { "list", list({ bytes(rewritten), bytes("other") }) },
                { "deep", dict(nullptr, { { "nested", dict("Whatever", { { "url", bytes(rewritten) } }) } }) } })));
}

TEST_F(GraphUrlRewrite, LabelsNoGraphCarriesAreKept)
{
    // The later graph with a label wins.
    packages->packages["metal"] = { { "Steel", "steel_old" }, { "Steel", "steel" }, { "Iron", "" } };
    EXPECT_EQ(migrated("/metal/Steel?version=m.tvar"), "/steel?version=m.tvar");
    EXPECT_EQ(migrated("/metal/Copper?version=m.tvar"), "/metal/Copper?version=m.tvar");
    EXPECT_EQ(packages->openings, 2);
    // An empty graph name counts as unknown.
    EXPECT_EQ(migrated("/metal/Iron?version=m.tvar"), "/metal/Iron?version=m.tvar");

    // A deeper path is never a package and a label, but what the opening learnt is remembered.
    EXPECT_EQ(migrated("/metal/Old/Steel?version=n.tvar"), "/metal/Old/Steel?version=n.tvar");
    const int openings = packages->openings;
    EXPECT_EQ(migrated("/metal/Steel?version=n.tvar"), "/steel?version=n.tvar");
    EXPECT_EQ(packages->openings, openings);
}

TEST_F(GraphUrlRewrite, MissingPackageKeepsTheUrlAndSaysSo)
{
    EXPECT_EQ(migrated("/absent/Graph?version=x.tvar"), "/absent/Graph?version=x.tvar");
    ASSERT_EQ(warnings->texts.size(), 1);
    EXPECT_TRUE(warnings->texts[0].contains("absent")) << warnings->texts[0].toStdString();
    // Nothing was remembered: the package is looked for again.
    EXPECT_EQ(migrated("/absent/Graph?version=x.tvar"), "/absent/Graph?version=x.tvar");
    EXPECT_EQ(packages->openings, 2);

    // Without any lookup installed, URLs stay as stored too.
    Qvx::PaintDataMigration::setProceduralPackageLookup(nullptr);
    EXPECT_EQ(migrated("/nolookup/Graph?version=x.tvar"), "/nolookup/Graph?version=x.tvar");
    EXPECT_EQ(warnings->texts.size(), 3);
}

TEST_F(GraphUrlRewrite, ConcurrentMigrationsAgree)
{
    packages->packages["glass"] = { { "Clear", "clear" }, { "Frosted", "frosted" } };
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([this, i, &results] {
            results[i] = migrated(i % 2 ? "/glass/Clear?version=g.tvar" : "/glass/Frosted?version=g.tvar");
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], i % 2 ? "/clear?version=g.tvar" : "/frosted?version=g.tvar");
}
