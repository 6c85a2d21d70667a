// The post-effect document: stored versions lifted to the current tree (fixtures written by the display
// settings' codec script, not by our encoder), the messages of each load, saving read back by the independent
// reader, and the modified state.

#include "posteffects/src/PostEffectDocument.h"

#include "archive/src/MemoryArchive.h"
#include "data/src/DataContext.h"
#include "log/tests/RecordingDelegate.h"
#include "posteffects/src/DataPostEffectsParameters.h"
#include "posteffects/src/PostEffectsManager_.h"
#include "posteffects/src/PostEffectsPlugin.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace Qvx {
namespace {

// Fixtures are written as JSON, encoded by an outside Python script and loaded by the document
// into a manager, whose tree is then inspected through object handles. A saved entry goes the
// other way, from the document through a memory archive to a Python reader. Text logged through Qt
// lands in this global list, and the load test adds the recorder's messages to it, so both kinds
// are judged together. The plugin test stands apart: it needs a process with no registered manager
// when it starts.
QStringList g_messages;

// Runs the script to its end and parses its standard output as one JSON object. Output that is not
// a JSON object gives an empty one, so a caller that ignores the result, such as the encoder,
// loses nothing. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value.
QJsonObject runPython(const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    // The wait is bounded at 20 seconds, so a hanging script fails the test and does not block it.
    EXPECT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Turns a root written as JSON into the stored bytes of the given version. Both files live in a
// temporary directory that is removed on return, so the result is read into memory first.
std::string encodeStored(unsigned version, const std::string& rootJson)
{
    QTemporaryDir dir;
    const QString jsonPath = dir.filePath(QStringLiteral("stored.json"));
    const QString binPath = dir.filePath(QStringLiteral("stored.bin"));
    QFile json(jsonPath);
    EXPECT_TRUE(json.open(QIODevice::WriteOnly));
    // The root is pasted in as text, so it must be valid JSON itself; version 5 gives {"version":
    // 5, "root": ...}.
    json.write(QByteArray("{\"version\": ") + QByteArray::number(version)
        + ", \"root\": " + QByteArray::fromStdString(rootJson) + "}");
    // Closing flushes the buffered text; the script opens the file by path and could otherwise
    // find it incomplete.
    json.close();
    runPython({ QStringLiteral(POSTEFFECTS_SETTINGS_CODEC), QStringLiteral("encode"), jsonPath, binPath });
    QFile bin(binPath);
    EXPECT_TRUE(bin.open(QIODevice::ReadOnly));
    // The conversion keeps the length, so zero bytes inside the binary data survive.
    return bin.readAll().toStdString();
}

class PostEffectDocumentTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        g_messages.clear();
        // Qt takes a plain function pointer, so the lambda cannot capture and has to write to a
        // global. The handler it replaces is kept for TearDown, since the handler is process-wide.
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { g_messages << text; });
    }
    void TearDown() override { qInstallMessageHandler(previous); }

    // Looks the member up in the manager's present tree on each call, so it stays right after a
    // load or reset has replaced that tree.
    Object effect(const char* member) const { return manager.parameters().getObject(member); }

    QtMessageHandler previous = nullptr;
    GlobalRecorder recorder;
    PostEffectsManager_ manager;
};

// One row per stored version: the tree after the load and the messages it wrote.
TEST_F(PostEffectDocumentTest, EachStoredVersionLoadsAsTheCurrentTree)
{
    // An empty message means the load must be silent. The check receives the fixture because it
    // reads the tree through the manager.
    const struct
    {
        const char* name;
        unsigned version;
        std::string root;
        bool loaded;
        QString message;
        std::function<void(const PostEffectDocumentTest&)> check;
    } table[] = {
        { "version 0", 0, R"({"@type": "DataPostEffectsParameters", "toneMapParameters": null,
              "colorCorrection": null, "glareParameters": null, "lensDistortion": null,
              "dofParameters": {"@type": "DataDOFParameters", "focusDistance": ["Float", 3], "apertureDiameter": ["Float", 1]},
              "vignette": {"@type": "DataVignetteParameters", "strength": ["Float", 0.5], "fovDependence": ["Float", 0.25]}})",
            true, "Post effects have been updated from version 0 to version 6.",
            [](const PostEffectDocumentTest& t) {
                // The version 0 root has no switch of its own and ends up off, while the effects
                // stored as objects end up on and those stored as null stay null.
                EXPECT_FALSE(t.manager.parameters().getBool("enable"));
                EXPECT_TRUE(t.effect("dofParameters").getBool("enable"));
                EXPECT_TRUE(t.effect("vignette").getBool("enable"));
                // 0.5 differs from the default of 0.2, so the value can only come from the stored
                // data.
                EXPECT_EQ(t.effect("vignette").as<DataVignetteParameters>()->strength, 0.5f);
                EXPECT_TRUE(t.effect("toneMapParameters").isNull());
                // Version 0 has no member for this effect or for temporal antialiasing; both
                // appear as objects, switched off, with their default count of 16.
                EXPECT_FALSE(t.effect("subsurfaceScatteringParameters").getBool("enable"));
                EXPECT_EQ(t.effect("subsurfaceScatteringParameters").getIntValue("nbSamples"), 16);
                EXPECT_FALSE(t.effect("temporalAntialiasParameters").getBool("enable"));
                EXPECT_EQ(t.effect("temporalAntialiasParameters").getIntValue("nbFrames"), 16);
            } },
        { "version 5", 5, R"({"@type": "DataPostEffectsParameters", "enable": ["Bool", true],
              "dofParameters": null, "toneMapParameters": null, "colorCorrection": null, "glareParameters": null,
              "vignette": null, "lensDistortion": null,
              "antialiasParameters": {"@type": "DataAntialiasParameters", "enable": ["Bool", true]},
              "subsurfaceScatteringParameters": {"@type": "DataSubsurfaceScatteringParameters",
                  "enable": ["Bool", true], "nbSamples": ["Int", 8]}})",
            true, "Post effects have been updated from version 5 to version 6.",
            [](const PostEffectDocumentTest& t) {
                EXPECT_TRUE(t.manager.parameters().getBool("enable"));
                // The stored antialiasing switch is on, but it does not carry over to the temporal
                // effect.
                EXPECT_FALSE(t.effect("temporalAntialiasParameters").getBool("enable"));
                // The stored 8 is kept; a freshly made object would hold 16.
                EXPECT_EQ(t.effect("subsurfaceScatteringParameters").getIntValue("nbSamples"), 8);
            } },
        { "version 6", 6, R"({"@type": "DataPostEffectsParameters", "enable": ["Bool", true],
              "dofParameters": null, "toneMapParameters": null, "colorCorrection": null, "vignette": null,
              "lensDistortion": null, "temporalAntialiasParameters": null, "subsurfaceScatteringParameters": null,
              "glareParameters": {"@type": "DataGlareParameters", "enable": ["Bool", true], "shape": ["Enum", 3],
                  "luminance": ["Float", 1], "threshold": ["Float", 0.9], "remapFactor": ["Float", 3]}})",
            true, QString(),
            [](const PostEffectDocumentTest& t) {
                // The number 3 in the stored data reads as Standard. A new glare object holds
                // another shape, so this tells a loaded value from a default.
                EXPECT_EQ(t.effect("glareParameters").as<DataGlareParameters>()->shape, GlareShape::Standard);
                EXPECT_EQ(t.effect("glareParameters").as<DataGlareParameters>()->threshold, 0.9f);
            } },
        { "version 7", 7, R"({"@type": "DataPostEffectsParameters", "enable": ["Bool", true]})", false,
            "Data too recent for this software version",
            [](const PostEffectDocumentTest& t) {
                // The refused data had this switch on, so false shows that nothing of it reached
                // the tree.
                EXPECT_FALSE(t.manager.parameters().getBool("enable"));
                EXPECT_TRUE(t.effect("vignette").isValid());
            } },
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // An empty handle brings back the defaults, so no row sees the tree of the row before. The
        // refused version depends on this, as its check looks at the tree that was there already.
        manager.setParameters(Object());
        PostEffectDocument document(nullptr, manager);
        // Cleared after the reset and the document's construction, so that messages from those
        // steps are not counted.
        g_messages.clear();
        recorder.recorder->taken();
        std::istringstream in(encodeStored(row.version, row.root));
        EXPECT_EQ(document.load(in), row.loaded);
        g_messages << recorder.recorder->messages();
        // The filter matches substrings and wants exactly one hit; other messages beside the
        // expected one are allowed.
        if (row.message.isEmpty())
            EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join('\n').toStdString();
        else
            EXPECT_EQ(g_messages.filter(row.message).size(), 1) << g_messages.join('\n').toStdString();
        row.check(*this);
    }
}

TEST_F(PostEffectDocumentTest, ASavedEntryReadsBackAndMarksTheDocumentUnmodified)
{
    PostEffectDocument document(nullptr, manager);
    EXPECT_EQ(document.isModified(), 0);
    // This handle edits the live tree, which is how the document comes to see a change without
    // being told.
    Object vignette = effect("vignette");
    vignette.setPrimitive("strength", Primitive(0.5f));
    EXPECT_EQ(document.isModified(), 1);

    MemoryArchive target(QStringLiteral("post-effects-save"));
    ASSERT_TRUE(target.mount());
    document.save(nullptr, &target);
    // Writing alone does not settle the state; the document counts as unmodified once markSaved
    // has been called for the archive.
    EXPECT_EQ(document.isModified(), 1);
    document.markSaved(&target);
    EXPECT_EQ(document.isModified(), 0);
    vignette.setPrimitive("strength", Primitive(0.25f));
    EXPECT_EQ(document.isModified(), 1);
    // Going from 0.5 to 0.25 and back to 0.5 ends as unmodified, so the state follows the content
    // compared with what was saved, not the number of edits.
    vignette.setPrimitive("strength", Primitive(0.5f));
    EXPECT_EQ(document.isModified(), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("posteffects.ini"));
    {
        // The inner scope closes the file, and so flushes it, before the reader opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(target.data(PostEffectDocument::Entry));
    }
    const QJsonObject stored = runPython({ QStringLiteral(POSTEFFECTS_READ_CODEC), path });
    EXPECT_EQ(stored.value(QStringLiteral("version")).toInt(), 6);
    const QJsonObject root = stored.value(QStringLiteral("root")).toObject();
    EXPECT_EQ(root.value(QStringLiteral("class")).toString(), QStringLiteral("DataPostEffectsParameters"));
    const QJsonObject members = root.value(QStringLiteral("members")).toObject();
    EXPECT_EQ(members.size(), 10); // uid, enable and the eight effects
    const QJsonObject dof = members.value(QStringLiteral("dofParameters")).toObject();
    // The keys come back sorted by name, hence enable before uid. Depth of field adds no members
    // of its own.
    EXPECT_EQ(dof.value(QStringLiteral("members")).toObject().keys(), (QStringList { "enable", "uid" }));

    // Read back through the document, into the defaults.
    manager.setParameters(Object());
    const QByteArray bytes = target.data(PostEffectDocument::Entry);
    std::istringstream in(bytes.toStdString());
    ASSERT_TRUE(document.load(in));
    // Looked up afresh, because the earlier vignette handle belongs to the tree that the reset
    // replaced. The defaults hold 0.2, so 0.5 comes from the entry.
    EXPECT_EQ(effect("vignette").as<DataVignetteParameters>()->strength, 0.5f);
}

TEST(PostEffectsPluginTest, OwnsTheOnlyManagerAndResetsItsTreeWhenAProjectCloses)
{
    // A manager left registered by an earlier test would be adopted by the plugin, and the
    // ownership checks below would mean nothing.
    ASSERT_EQ(PostEffectsManager_::instance(), nullptr);
    {
        PostEffectsPlugin plugin;
        PostEffectsManager_* manager = PostEffectsManager_::instance();
        ASSERT_NE(manager, nullptr);
        {
            PostEffectsPlugin second; // finds the manager and leaves it alone
            EXPECT_EQ(PostEffectsManager_::instance(), manager);
        }
        // The second plugin is gone by now, and its end must not take down a manager it did not
        // create.
        ASSERT_EQ(PostEffectsManager_::instance(), manager);
        manager->parameters().getObject("vignette").setPrimitive("strength", Primitive(0.75f));
        plugin.onProjectAboutToClose();
        EXPECT_EQ(plugin.document(), nullptr);
        // The same manager stays in place and its tree is back at the default, 0.2 in place of
        // 0.75.
        EXPECT_EQ(manager->parameters().getObject("vignette").as<DataVignetteParameters>()->strength, 0.2f);
    }
    // The plugin that made the manager takes it away when it is destroyed.
    EXPECT_EQ(PostEffectsManager_::instance(), nullptr);
}

} // namespace
} // namespace Qvx
