// The plug-ins' settings inside project files: what a save writes, what an outside reader finds, and what
// survives saving to another file and reopening.
#include "k7script/src/PluginsDoc.h"

#include "archive/src/MemoryArchive.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7script/src/ProjectService.h"
#include "k7script/src/ScriptServices.h"
#include "k7script/tests/ScriptTestSupport.h"
#include "testsupport/src/GlTestContext.h"
#include "utils/src/MemorySettings.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qvx;
using App = K7CoreApplication_;

namespace {

// A core application whose projects get their plug-ins document from the project service.
class PluginsDocTest : public ::testing::Test
{
public:
    PluginsDocTest()
    {
        // The registry has to exist before a service goes into it, and the service is there before
        // a test creates a project, so that the project gets its document on creation.
        ScriptServices::create();
        ScriptServices::registerService(std::make_unique<ProjectService>());
    }
    ~PluginsDocTest() override
    {
        // A test may end with its project still open, also after a failed assertion. The project
        // is closed while the service that supplied its document still exists; only then do the
        // services and the application go.
        if (core->project()) {
            if (core->state() == App::PROJECT_LOADED)
                core->doAction(App::LOCK_PROJECT);
            core->doAction(App::CLOSE_PROJECT);
        }
        ScriptServices::destroy();
        App::destroyInstance();
    }
    // Null means that the service has no document, or one of another type. The tests read it as no
    // project being open.
    PluginsDoc* document() const
    {
        return dynamic_cast<PluginsDoc*>(ScriptServices::service<ProjectService>()->document());
    }
    // An empty name is passed on as a null path. The project is unlocked whatever the result, so a
    // failed save does not leave it locked for the steps that follow.
    bool save(const QString& name, int mode)
    {
        core->doAction(App::LOCK_PROJECT);
        const bool saved = core->saveProject(name.isEmpty() ? QString() : dir.filePath(name), mode);
        core->doAction(App::UNLOCK_PROJECT);
        return saved;
    }
    // A failed assertion leaves only this helper, not the calling test. Settings references taken
    // before the call belong to the closed document, so callers ask for them again.
    void reopen(const QString& name)
    {
        core->doAction(App::LOCK_PROJECT);
        core->doAction(App::CLOSE_PROJECT);
        ASSERT_TRUE(core->loadProject(dir.filePath(name)));
    }
    // What h5py and PyQt5 read from the container.
    QJsonObject readOutside(const QString& name)
    {
        QProcess process;
        process.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(LIMNEX_TEST_DATA_DIR "/read_plugins.py"), dir.filePath(name) });
        // A timeout of 20 seconds and a non-zero exit code are both reported with the script's
        // error output. ASSERT macros cannot be used in a function that returns a value, hence the
        // added failure and the empty object.
        if (!process.waitForFinished(20000) || process.exitCode() != 0) {
            ADD_FAILURE() << "read_plugins.py: " << process.readAllStandardError().toStdString();
            return {};
        }
        const QByteArray output = process.readAllStandardOutput();
        const QJsonDocument json = QJsonDocument::fromJson(output);
        // Output that is not an object is reported here and still returned as an empty object, so
        // the caller's comparisons fail without crashing.
        if (!json.isObject())
            ADD_FAILURE() << "read_plugins.py answered " << output.toStdString();
        return json.object();
    }

    // Declared first, so it is recording before the application instance is fetched and goes only
    // after the temporary folder.
    GlobalRecorder recorder;
    QTemporaryDir dir { testTempDir() + "/pluginsdoc-XXXXXX" };
    // Not owned through this pointer: the destructor's body destroys the instance, which happens
    // before the folder with the project files is removed.
    App* core = App::instance();
};

// An entry that cannot be opened gives the marker text instead of empty bytes, so a missing entry
// is not mistaken for an empty one.
QByteArray entryBytes(const AbstractArchive& archive, const QString& path)
{
    ArchiveDevice device(&archive, QUrl(path), QIODevice::ReadOnly);
    return device.isOpen() ? device.device()->readAll() : QByteArray("<none>");
}

} // namespace

TEST(PluginsDocPaths, OneSlashBetweenFolderAndFile)
{
    EXPECT_EQ(PluginsDoc::tableOfContentsPath(), "plugins/plugins.toc");
    EXPECT_EQ(PluginsDoc::storePath("Foo"), "plugins/Foo/.metadata");
    // Doubled and trailing slashes in the name are folded, so "a//b/" ends up at the same entry as
    // "a/b".
    EXPECT_EQ(PluginsDoc::storePath("a//b/"), "plugins/a/b/.metadata");
}

TEST_F(PluginsDocTest, SettingsSurviveSavesAndOutsideReadersDecodeThem)
{
    ASSERT_TRUE(core->createProject(QString()));
    ASSERT_NE(document(), nullptr);
    EXPECT_EQ(document()->documentName(), "Plugins data");
    EXPECT_EQ(document()->isModified(), IProjectDocument::Modified) << "a project without a table writes one";
    EXPECT_TRUE(core->project()->documents().contains(document()));

    MemorySettings& alpha = document()->settings("alpha");
    alpha.setValue("size", 12);
    alpha.setValue("name", QStringLiteral("first"));
    document()->settings("beta").setValue("on", true);
    document()->settings("unused"); // asked for, never changed: not stored
    ASSERT_TRUE(save("one.tlp", 0));
    EXPECT_EQ(document()->isModified(), IProjectDocument::NotModified);

    const QJsonObject read = readOutside("one.tlp");
    // The table has the two plug-ins whose settings were changed; the one merely asked for is
    // absent.
    EXPECT_EQ(read.value("toc").toArray(), QJsonArray({ "plugins/alpha/.metadata", "plugins/beta/.metadata" }));
    const QJsonObject alphaStore = read.value("stores").toObject().value("plugins/alpha/.metadata").toObject();
    EXPECT_EQ(alphaStore.value("values").toObject(), QJsonObject({ { "size", 12 }, { "name", "first" } }));
    EXPECT_EQ(alphaStore.value("order").toArray(), QJsonArray({ "size", "name" })) << "last key first";
    EXPECT_EQ(read.value("stores").toObject().value("plugins/beta/.metadata").toObject().value("values"),
        QJsonObject({ { "on", true } }));

    // Reopened, only alpha is used; beta's entry still reaches the next file byte for byte.
    reopen("one.tlp");
    ASSERT_NE(document(), nullptr);
    // A document read from a file that has a table starts unmodified, unlike that of the new
    // project above.
    EXPECT_EQ(document()->isModified(), IProjectDocument::NotModified);
    EXPECT_EQ(document()->settings("alpha").value("size").toInt(), 12);
    document()->settings("alpha").setValue("size", 13);
    // Beta's settings were not asked for since reopening, so its entry has to be carried over from
    // the first file, while alpha is written with 13.
    ASSERT_TRUE(save("two.tlp", 1));
    const QJsonObject moved = readOutside("two.tlp");
    EXPECT_EQ(moved.value("toc").toArray(), QJsonArray({ "plugins/alpha/.metadata", "plugins/beta/.metadata" }));
    EXPECT_EQ(moved.value("stores").toObject().value("plugins/beta/.metadata"),
        read.value("stores").toObject().value("plugins/beta/.metadata"));
    reopen("two.tlp");
    EXPECT_EQ(document()->settings("alpha").value("size").toInt(), 13);
    EXPECT_TRUE(document()->settings("beta").value("on").toBool());

    // Closing ends the document.
    core->doAction(App::LOCK_PROJECT);
    core->doAction(App::CLOSE_PROJECT);
    EXPECT_EQ(document(), nullptr);
}

TEST_F(PluginsDocTest, AServiceMadeAfterTheProjectOpenedGivesItItsDocument)
{
    ASSERT_TRUE(core->createProject(QString()));
    // The fixture registered a service before the project existed. This second one is made with
    // the project already open, so it cannot wait for an opening to supply the document.
    ScriptServices::registerService(std::make_unique<ProjectService>());
    ASSERT_NE(document(), nullptr);
    EXPECT_TRUE(core->project()->documents().contains(document()));
}

TEST_F(PluginsDocTest, OnlyChangedStoresAreWrittenAndOthersCopiedToAnotherArchive)
{
    // The project keeps a pointer to these settings and the document one to the project, so the
    // declaration order makes each outlive its user.
    ProjectSettings settings;
    K7PaintProject project(QStringLiteral("direct"), &settings, K7PaintProject::NewProject());
    PluginsDoc doc(&project);
    doc.settings("one").setValue("k", 1);
    doc.settings("two").setValue("k", 2);

    MemoryArchive first(QStringLiteral("first"));
    ASSERT_TRUE(first.mount());
    // The first archive is the source and the second the target; passing the same one twice is a
    // save in place. The unmodified state is checked after markSaved has followed the save.
    doc.save(&first, &first);
    doc.markSaved(&first);
    const QByteArray one = entryBytes(first, "plugins/one/.metadata");
    const QByteArray two = entryBytes(first, "plugins/two/.metadata");
    EXPECT_NE(one, "<none>");
    EXPECT_EQ(doc.isModified(), IProjectDocument::NotModified);

    // In place with nothing changed: only the table is written again.
    MemoryArchive same(QStringLiteral("same"));
    // This archive starts empty, so whatever it holds after the save was written by that one call.
    // A missing store entry therefore shows that unchanged settings were skipped.
    ASSERT_TRUE(same.mount());
    doc.save(&same, &same);
    EXPECT_EQ(entryBytes(same, "plugins/one/.metadata"), "<none>");
    EXPECT_NE(entryBytes(same, "plugins/plugins.toc"), "<none>");

    // Into another archive: the unchanged store is copied, the changed one written anew.
    doc.settings("two").setValue("k", 22);
    MemoryArchive other(QStringLiteral("other"));
    ASSERT_TRUE(other.mount());
    // Store one is unchanged and comes over from the first archive with identical bytes; store two
    // went from 2 to 22 and must differ from its earlier entry.
    doc.save(&first, &other);
    EXPECT_EQ(entryBytes(other, "plugins/one/.metadata"), one);
    EXPECT_NE(entryBytes(other, "plugins/two/.metadata"), two);
    QDataStream stream(entryBytes(other, "plugins/plugins.toc"));
    // The layout of streamed data depends on the stream version, so it is fixed here before the
    // table is read.
    stream.setVersion(QDataStream::Qt_5_9);
    QSet<QString> index;
    stream >> index;
    EXPECT_EQ(index, QSet<QString>({ "plugins/one/.metadata", "plugins/two/.metadata" }));

    // markSaved insists on the entries it wrote.
    EXPECT_THROW(doc.markSaved(&same), std::exception) << "the changed store is not in that archive";
}

TEST_F(PluginsDocTest, DamagedEntriesAndChoosers)
{
    ASSERT_TRUE(core->createProject(QString()));
    document()->settings("kept").setValue("k", QStringLiteral("v"));
    ASSERT_TRUE(save("base.tlp", 0));
    reopen("base.tlp");

    // A chooser is asked only when nothing is stored under the name; an empty answer starts empty.
    QStringList offered;
    // The chooser receives the names that have stored settings and returns the one to take values
    // from. Only "kept" is stored, so the newcomer starts with its k set to v.
    MemorySettings& taken = document()->settings("newcomer", [&offered](const QStringList& names) {
        offered = names;
        return QStringLiteral("kept");
    });
    EXPECT_EQ(offered, QStringList({ "kept" }));
    EXPECT_EQ(taken.value("k").toString(), "v");
    // Values taken over from another plug-in do not count as a change.
    EXPECT_FALSE(taken.isModified());
    EXPECT_TRUE(document()->settings("other", [](const QStringList&) { return QString(); }).allKeys().isEmpty());
    EXPECT_EQ(document()
                  ->settings("kept",
                      [](const QStringList&) -> QString {
                          ADD_FAILURE() << "not asked for a stored name";
                          return {};
                      })
                  .value("k")
                  .toString(),
        "v");
    // Nothing has been logged on this channel so far, so the check further down sees only the line
    // about the missing entry.
    EXPECT_TRUE(test::takeLogged(*recorder.recorder, "PluginsDoc").isEmpty());

    // A listed entry that is missing is logged and the plug-in starts empty; a damaged table lists nothing.
    auto archive = std::make_unique<MemoryArchive>(QStringLiteral("listed"));
    ASSERT_TRUE(archive->mount());
    QByteArray table;
    QDataStream out(&table, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_9);
    // The table names an entry for which the archive gets no data.
    out << QSet<QString>({ "plugins/ghost/.metadata" });
    archive->setData("plugins/plugins.toc", table);
    // The URL is read now because the archive is moved into the project below, which leaves this
    // pointer null.
    const QString url = archive->url().toString();
    ProjectSettings settings;
    K7PaintProject listed(std::move(archive), &settings);
    PluginsDoc doc(&listed);
    EXPECT_EQ(doc.isModified(), IProjectDocument::NotModified);
    EXPECT_TRUE(doc.settings("ghost").allKeys().isEmpty());
    EXPECT_EQ(test::takeLogged(*recorder.recorder, "PluginsDoc"),
        QStringList({ QStringLiteral("Loading of the plugin ghost settings from %1 failed").arg(url) }));

    auto damaged = std::make_unique<MemoryArchive>(QStringLiteral("damaged"));
    ASSERT_TRUE(damaged->mount());
    // The table starts with a four-byte count of 1, followed by the four-byte length of the first
    // string. Six bytes stop halfway through that length, so reading fails after the count looked
    // valid.
    damaged->setData("plugins/plugins.toc", table.left(6));
    K7PaintProject broken(std::move(damaged), &settings);
    EXPECT_TRUE(PluginsDoc(&broken).index().isEmpty());
}
