#include "versionchecker/src/ChangeLogModel.h"

#include "log/tests/RecordingDelegate.h"
#include "netutils/src/NetworkManager_.h"
#include "testsupport/src/GlTestContext.h"
#include "testsupport/src/OnlineMock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qvx;
using Qvx::test::OnlineMock;

namespace {

QString notes(const QString& text)
{
    return QStringLiteral("<newsdb version=\"2\"><news><textDoc><text>%1</text></textDoc></news></newsdb>").arg(text);
}

QString servicePath(const QString& locale)
{
    return QStringLiteral("/tavrel-limnex/newsdb-%1-v2.xml").arg(locale);
}

class ChangeLogModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        network = std::make_unique<NetUtils::NetworkManager_>();
        sources.localFolder = folder.path();
        sources.systemLocale = QLocale(QStringLiteral("fr_FR"));
        sources.downloadTimeoutMs = 5000;
    }

    void writeLocal(const QString& locale, const QString& xml)
    {
        QFile file(folder.filePath(QStringLiteral("newsdb-%1-v2.xml").arg(locale)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
    }

    // The rows of a model once it is ready: "text" or "text{child|child}".
    QStringList readyRows(ChangeLogModel& model)
    {
        QSignalSpy ready(&model, &ChangeLogModel::ready);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }, 20000));
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex index = model.index(r, 0);
            QString row = index.data().toString();
            QStringList children;
            for (int c = 0; c < model.rowCount(index); ++c)
                children << model.index(c, 0, index).data().toString();
            if (!children.isEmpty())
                row += "{" + children.join("|") + "}";
            rows << row;
        }
        return rows;
    }

    std::unique_ptr<NetUtils::NetworkManager_> network;
    QTemporaryDir folder;
    ChangeLogModel::Sources sources;
};

TEST(ChangeLogModelNames, TheSystemLocaleComesFirstThenEnglish)
{
    EXPECT_EQ(ChangeLogModel::newsDatabaseFileName(QLocale("fr_FR")), "newsdb-fr_FR-v2.xml");
    EXPECT_EQ(ChangeLogModel::locales(QLocale("en_US")), QList<QLocale> { QLocale("en_US") });
    EXPECT_EQ(ChangeLogModel::locales(QLocale("de_DE")), (QList<QLocale> { QLocale("de_DE"), QLocale("en_US") }));
}

TEST(ChangeLogModelSources, TheApplicationLooksBesideItsExecutableInTheSystemLocale)
{
    const ChangeLogModel::Sources sources = ChangeLogModel::Sources::application();
    EXPECT_EQ(sources.localFolder, QCoreApplication::applicationDirPath());
    EXPECT_EQ(sources.systemLocale, QLocale::system());
    EXPECT_EQ(sources.downloadTimeoutMs, 5000);
    // No change-log service is configured in the tests' settings: nothing is downloaded.
    EXPECT_EQ(sources.serviceBaseUrl, "");
}

TEST_F(ChangeLogModelTest, ALocalFileWinsOverTheServiceWithoutAnyDownload)
{
    OnlineMock mock;
    ASSERT_TRUE(mock.script(servicePath("fr_FR"), QJsonObject { { "body", notes("online") } }));
    writeLocal("en_US", notes("local english"));
    sources.serviceBaseUrl = mock.baseUrl();
    ChangeLogModel model(sources);
    EXPECT_EQ(readyRows(model), QStringList { "local english" });
    EXPECT_TRUE(mock.requests().empty());
}

TEST_F(ChangeLogModelTest, DownloadsTheFirstLocaleTheServiceHasFollowingRedirects)
{
    OnlineMock mock;
    const struct
    {
        const char* name;
        std::vector<std::pair<QString, QJsonObject>> script;
        QStringList rows;
        QStringList paths;
    } cases[] = {
        { "a 404 for the system locale, then english",
            { { servicePath("en_US"), QJsonObject { { "body", notes("english") } } } }, { "english" },
            { servicePath("fr_FR"), servicePath("en_US") } },
        { "a relative redirect is resolved against the URL that answered",
            { { servicePath("fr_FR"), QJsonObject { { "redirect", "../moved/fr.xml" } } },
                { "/moved/fr.xml", QJsonObject { { "body", notes("fran\u00e7ais") } } } },
            { "fran\u00e7ais" }, { servicePath("fr_FR"), "/moved/fr.xml" } },
        { "a redirect loop is fetched once per URL",
            { { servicePath("fr_FR"), QJsonObject { { "redirect", "/loop/a" } } },
                { "/loop/a", QJsonObject { { "redirect", "/loop/b" }, { "status", 307 } } },
                { "/loop/b", QJsonObject { { "redirect", servicePath("fr_FR") }, { "status", 301 } } },
                { servicePath("en_US"), QJsonObject { { "status", 500 }, { "body", notes("not shown") } } } },
            {}, { servicePath("fr_FR"), "/loop/a", "/loop/b", servicePath("en_US") } },
        { "a long chain ends after five redirects",
            { { servicePath("fr_FR"), QJsonObject { { "redirect", "/chain/1" } } },
                { "/chain/1", QJsonObject { { "redirect", "/chain/2" } } },
                { "/chain/2", QJsonObject { { "redirect", "/chain/3" } } },
                { "/chain/3", QJsonObject { { "redirect", "/chain/4" } } },
                { "/chain/4", QJsonObject { { "redirect", "/chain/5" } } },
                { "/chain/5", QJsonObject { { "redirect", "/chain/6" } } },
                { "/chain/6", QJsonObject { { "body", notes("too far") } } },
                { servicePath("en_US"), QJsonObject { { "body", "<newsdb version=\"2\"" } } } },
            {},
            { servicePath("fr_FR"), "/chain/1", "/chain/2", "/chain/3", "/chain/4", "/chain/5",
                servicePath("en_US") } },
    };
    size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from unscripted paths.
        for (const QString& path : { servicePath("fr_FR"), servicePath("en_US") })
            ASSERT_TRUE(mock.script(path, QJsonObject { { "status", 404 } }));
        for (const auto& [path, reply] : c.script)
            ASSERT_TRUE(mock.script(path, reply));
        sources.serviceBaseUrl = mock.baseUrl();
        ChangeLogModel model(sources);
        EXPECT_EQ(readyRows(model), c.rows);
        QStringList paths;
        const auto& requests = mock.requests();
        for (size_t i = seen; i < requests.size(); ++i)
            paths << requests[i].path;
        seen = requests.size();
        EXPECT_EQ(paths, c.paths);
    }
}

TEST_F(ChangeLogModelTest, RowsAreBulletedBoldAndGroupedAsTheirItems)
{
    writeLocal("fr_FR",
        "<newsdb version=\"2\">"
        "<news><textDoc><list><text>one</text><text>two</text><text>three</text></list>"
        "<title><text>Headline</text></title>"
        "<group title=\"Fixes\"><list><text>a</text><text>b</text></list></group></textDoc></news>"
        "<news/>"
        "<news><textDoc><text>after the entry without document</text></textDoc></news></newsdb>");
    ChangeLogModel model(sources);
    EXPECT_EQ(readyRows(model),
        (QStringList { "\u2022 one", "\u2022 two", "\u2022 three", "Headline", "Fixes{\u2022 a|\u2022 b}" }));
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.index(5, 0).isValid());
    const QModelIndex headline = model.index(3, 0);
    EXPECT_EQ(headline.data(Qt::FontRole).value<QFont>().weight(), 75);
    EXPECT_FALSE(model.index(0, 0).data(Qt::FontRole).isValid());
    const QModelIndex group = model.index(4, 0);
    const QModelIndex child = model.index(1, 0, group);
    EXPECT_EQ(model.parent(child), group);
    EXPECT_FALSE(model.parent(group).isValid());
    EXPECT_EQ(model.flags(child), Qt::ItemIsEnabled);
    EXPECT_FALSE(child.data(Qt::ToolTipRole).isValid());
}

TEST_F(ChangeLogModelTest, NothingFoundLeavesTheModelEmptyAndLogsTheBrokenFile)
{
    writeLocal("fr_FR", "<newsdb version=\"2\"><news>");
    GlobalRecorder recorder;
    ChangeLogModel model(sources);
    EXPECT_TRUE(readyRows(model).isEmpty());
    QStringList logged;
    for (const Recorded& r : recorder.recorder->taken()) {
        if (r.channel == "Version checker") {
            EXPECT_EQ(r.severity, LogSeverity::Warning);
            logged << r.message;
        }
    }
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("Error when parsing content from " + folder.filePath("newsdb-fr_FR-v2.xml")))
        << logged[0].toStdString();
}

TEST_F(ChangeLogModelTest, ASilentServiceTimesOutAndTheNextLocaleIsTried)
{
    OnlineMock mock;
    ASSERT_TRUE(mock.script(servicePath("fr_FR"), QJsonObject { { "never", true } }));
    ASSERT_TRUE(mock.script(servicePath("en_US"), QJsonObject { { "body", notes("english") } }));
    sources.serviceBaseUrl = mock.baseUrl();
    sources.downloadTimeoutMs = 100;
    ChangeLogModel model(sources);
    EXPECT_EQ(readyRows(model), QStringList { "english" });
}

TEST_F(ChangeLogModelTest, DestroyedWhileDownloadingItWaitsForThatDownloadAndStartsNoOther)
{
    OnlineMock mock;
    ASSERT_TRUE(mock.script(servicePath("fr_FR"), QJsonObject { { "never", true } }));
    ASSERT_TRUE(mock.script(servicePath("en_US"), QJsonObject { { "body", notes("english") } }));
    sources.serviceBaseUrl = mock.baseUrl();
    sources.downloadTimeoutMs = 300;
    auto model = std::make_unique<ChangeLogModel>(sources);
    ASSERT_EQ(mock.requests(1).size(), 1u);
    QElapsedTimer destruction;
    destruction.start();
    model.reset();
    // The loading task has ended with the destructor: whatever it asked for was sent before.
    EXPECT_EQ(mock.requests().size(), 1u);
    EXPECT_LT(destruction.elapsed(), 20000);
}

} // namespace
