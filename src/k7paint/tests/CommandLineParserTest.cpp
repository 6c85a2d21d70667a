/*
 * Feeds command lines to the parser and compares the status, error text, project settings,
 * rendering switches, help text and message boxes that come out. Most tests walk a table: each
 * row's arguments are expanded by the fixture, given to a new parser through check() or process(),
 * and the results read back through its accessors. The rendering switches live in SystemInfo,
 * which is shared by the whole process, so the fixture plants known values before a test and puts
 * ordinary ones back after it. The box test needs a timer, because process() blocks while its box
 * is open.
 */
#include "k7paint/src/CommandLineParser.h"

#include "utils/src/SystemInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using Qvx::CommandLineParser;
namespace SystemInfo = Qvx::SystemInfo;

namespace {

// A folder with a mesh of each case of suffix, an unsupported file, two maps and a folder.
class CommandLineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a
        // half-built folder.
        ASSERT_TRUE(dir.isValid());
        // The files stay empty. An empty "model.obj" is accepted further down, so what matters to
        // these tests is that a path exists and how its name ends, not what the file holds.
        for (const char* name : { "model.obj", "MODEL.FBX", "notes.txt", "ao.png", "normal.png" }) {
            QFile file(path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // Values no command line of the table would give, so that an untouched switch shows.
        SystemInfo::setViewportDownscale(7);
        SystemInfo::setVramBudgetOverride(77);
        SystemInfo::setFeatureEnabled(SystemInfo::Feature::Tessellation, false);
    }
    // These are the values that a bare command line stores (1, 0 and tessellation on), so later
    // tests in the same process do not inherit the planted 7, 77 and false.
    void TearDown() override
    {
        SystemInfo::setViewportDownscale(1);
        SystemInfo::setVramBudgetOverride(0);
        SystemInfo::setFeatureEnabled(SystemInfo::Feature::Tessellation, true);
    }

    // The named file need not exist, which lets a test build the expected URL of something never
    // created, such as "not/yet".
    QString path(const QString& name) const { return dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    // The list is taken by value, so the table rows keep their "$D". The program name goes in
    // front because the parser expects the shape of an application's full argument list: {
    // "--mesh", "$D/a.obj" } becomes program name, "--mesh", and the path inside the temporary
    // folder.
    QStringList line(QStringList arguments) const
    {
        for (QString& argument : arguments)
            argument.replace(QStringLiteral("$D"), dir.path());
        arguments.prepend(QStringLiteral("TavrelLimnex"));
        return arguments;
    }

    // gtest builds a new fixture for each test, so each has its own folder, and QTemporaryDir
    // removes it when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

// The rows also pin which answer wins when several could apply. Version comes before help, and
// help comes before the mesh check, so "--help" with a missing mesh gives HELP_REQUESTED and no
// error. A folder given as a mesh exists, so it fails on its format and not on its existence.
TEST_F(CommandLineFixture, ChecksGiveTheStatusTheErrorAndTheSettings)
{
    struct Case
    {
        QStringList arguments;
        CommandLineParser::CommandLineStatus status;
        QString error; // for PARSE_ERROR; "$D" is the fixture folder
    };
    // Keep the PARSE_OK rows last. An accepted line overwrites the planted 7, 77 and false with
    // its own values, so a rejected row placed after one would fail the "untouched" checks below.
    const Case cases[] = {
        { { "--frobnicate" }, CommandLineParser::PARSE_ERROR, "Unknown option 'frobnicate'." },
        { { "--mesh" }, CommandLineParser::PARSE_ERROR, "Missing value after '--mesh'." },
        { { "--version", "--help" }, CommandLineParser::VERSION_REQUESTED, "" },
        { { "--help", "--mesh", "$D/missing.obj" }, CommandLineParser::HELP_REQUESTED, "" },
        { { "-h" }, CommandLineParser::HELP_REQUESTED, "" },
        { { "--mesh", "$D/missing.obj" }, CommandLineParser::PARSE_ERROR, "Mesh path doesn't exists!" },
        { { "--mesh", "$D/notes.txt" }, CommandLineParser::PARSE_ERROR, "Mesh path: unsupported file format." },
        { { "--mesh", "$D/folder" }, CommandLineParser::PARSE_ERROR, "Mesh path: unsupported file format." },
        { { "--mesh-map", "$D/ao.png", "--mesh-map", "$D/gone.png" }, CommandLineParser::PARSE_ERROR,
            "The map $D/gone.png doesn't exist!" },
        { { "$D/a.tlp", "$D/b.tlp" }, CommandLineParser::PARSE_ERROR, "Can only specify one project path!" },
        { {}, CommandLineParser::PARSE_OK, "" },
        { { "-mesh", "$D/MODEL.FBX" }, CommandLineParser::PARSE_OK, "" },
    };
    for (const Case& c : cases) {
        const QStringList arguments = line(c.arguments);
        CommandLineParser parser;
        QString error;
        EXPECT_EQ(parser.check(arguments, error), c.status) << arguments.join(' ').toStdString();
        // Expected texts that name a path hold "$D" too, so they need the same expansion as the
        // arguments before they can be compared.
        QString expected = c.error;
        expected.replace(QStringLiteral("$D"), dir.path());
        EXPECT_EQ(error, expected) << arguments.join(' ').toStdString();
        if (c.status != CommandLineParser::PARSE_OK) {
            // Stored only after every check passed.
            EXPECT_EQ(SystemInfo::viewportDownscale(), 7);
            EXPECT_EQ(SystemInfo::vramBudgetOverride(), 77u);
            EXPECT_FALSE(SystemInfo::isFeatureEnabled(SystemInfo::Feature::Tessellation));
        }
    }
}

TEST_F(CommandLineFixture, AnAcceptedLineFillsTheProjectSettingsAndThePath)
{
    CommandLineParser bare;
    QString error;
    ASSERT_EQ(bare.check(line({}), error), CommandLineParser::PARSE_OK);
    const Qvx::ProjectSettings none = bare.projectSettings();
    // The chain is false only if all four optionals are unset, so an option that was not given
    // must leave no value at all, not an empty URL or list.
    EXPECT_FALSE(none.meshUrl || none.meshMaps || none.exportUrl || none.projectUrl);
    // This setting differs from the four above: without the switch it still holds a value, false.
    // The fatal assertion guards the dereference on the next line.
    ASSERT_TRUE(none.splitMaterialsPerUDIM.has_value());
    EXPECT_FALSE(*none.splitMaterialsPerUDIM);
    EXPECT_TRUE(bare.projectPathUrl().isEmpty());
    // The fixture planted 7, 77 and false, so these three lines show that an accepted line without
    // rendering options stores the defaults and does not leave the old values alone.
    EXPECT_EQ(SystemInfo::viewportDownscale(), 1);
    EXPECT_EQ(SystemInfo::vramBudgetOverride(), 0u);
    EXPECT_TRUE(SystemInfo::isFeatureEnabled(SystemInfo::Feature::Tessellation));

    CommandLineParser full;
    ASSERT_EQ(
        full.check(line({ "-mesh", "$D/model.obj", "--mesh-map", "$D/normal.png", "--mesh-map", "$D/ao.png",
                       "--mesh-map", "$D/folder", "--split-by-udim", "--export-path", "$D/not/yet", "$D/new.tlp" }),
            error),
        CommandLineParser::PARSE_OK)
        << error.toStdString();
    const Qvx::ProjectSettings settings = full.projectSettings();
    EXPECT_EQ(settings.meshUrl, url("model.obj"));
    // The order of the command line is kept: "normal.png" was given before "ao.png", so a sorted
    // list would fail. A folder is accepted as a map although it is refused as a mesh.
    EXPECT_EQ(settings.meshMaps, (QList<QUrl> { url("normal.png"), url("ao.png"), url("folder") }));
    EXPECT_EQ(settings.splitMaterialsPerUDIM, true);
    // Neither the export folder nor "new.tlp" exists, and the line is accepted all the same.
    EXPECT_EQ(settings.exportUrl, url("not/yet"));
    // The project path given as a plain argument does not land in projectUrl; it is read through
    // projectPathUrl().
    EXPECT_FALSE(settings.projectUrl || settings.normalMapFormat || settings.importCameras);
    EXPECT_EQ(full.projectPathUrl(), url("new.tlp"));

    // Maps without a mesh are accepted: no option depends on another.
    CommandLineParser mapsOnly;
    EXPECT_EQ(mapsOnly.check(line({ "--mesh-map", "$D/ao.png" }), error), CommandLineParser::PARSE_OK);
    EXPECT_FALSE(mapsOnly.projectSettings().meshUrl);
}

// The downscale is held to the range 1 to 16, so 0 gives 1 and 40 gives 16. A value that is no
// number, such as "four", falls back to 1 and does not reject the line. A budget of "-1" gives 0
// instead of wrapping round to a huge unsigned number.
TEST_F(CommandLineFixture, RenderingSwitchesAreReadClampedAndDefaulted)
{
    struct Case
    {
        QStringList arguments;
        int downscale;
        uint32_t vram;
        bool tessellation;
    };
    const Case cases[] = {
        { { "--downscale-viewport", "0" }, 1, 0, true },
        { { "--downscale-viewport", "40" }, 16, 0, true },
        { { "-downscale-viewport", "4" }, 4, 0, true },
        { { "--downscale-viewport", "four" }, 1, 0, true },
        { { "--vram-budget", "2048" }, 1, 2048, true },
        { { "--vram-budget", "-1" }, 1, 0, true },
        { { "--disable-tessellation", "--vram-budget", "512", "--downscale-viewport", "2" }, 2, 512, false },
    };
    for (const Case& c : cases) {
        CommandLineParser parser;
        QString error;
        ASSERT_EQ(parser.check(line(c.arguments), error), CommandLineParser::PARSE_OK) << error.toStdString();
        EXPECT_EQ(SystemInfo::viewportDownscale(), c.downscale) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(SystemInfo::vramBudgetOverride(), c.vram) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(SystemInfo::isFeatureEnabled(SystemInfo::Feature::Tessellation), c.tessellation);
    }
}

// Each flag is given alone and then all the accessors are asked, so a flag wired to the wrong
// accessor shows up, as does one that switches on something else.
TEST_F(CommandLineFixture, FlagsAndTheirAccessors)
{
    using Accessor = bool (CommandLineParser::*)() const;
    const struct
    {
        const char* option;
        Accessor accessor;
    } flags[] = {
        { "test", &CommandLineParser::isTest },
        { "test-dependencies", &CommandLineParser::isTestDependencies },
        { "debug", &CommandLineParser::isDebug },
        { "style", &CommandLineParser::isStyle },
        { "profile-particles", &CommandLineParser::isProfileParticles },
        { "default-project", &CommandLineParser::isDefaultProject },
        { "disable-version-checking", &CommandLineParser::isVersionCheckingDisabled },
        { "enable-remote-scripting", &CommandLineParser::isRemoteScriptingEnabled },
        { "clear-resources-metadata", &CommandLineParser::isClearResourcesMetadata },
        { "disable-local-preview-cache", &CommandLineParser::isLocalPreviewCacheDisabled },
        { "force-preview-generation", &CommandLineParser::isForcePreviewGeneration },
    };
    for (const auto& flag : flags) {
        CommandLineParser parser;
        QString error;
        // One dash in front of a long name must work like two; "-test" is one option here, not a
        // cluster of the letters t, e, s and t.
        ASSERT_EQ(parser.check(line({ QStringLiteral("-") + QLatin1String(flag.option) }), error),
            CommandLineParser::PARSE_OK);
        for (const auto& other : flags) {
            // The one allowed side effect: forcing preview generation also disables the local
            // preview cache. It does not hold the other way round, so disabling the cache alone
            // must leave isForcePreviewGeneration() false.
            const bool expected = other.accessor == flag.accessor
                || (other.accessor == &CommandLineParser::isLocalPreviewCacheDisabled
                    && flag.accessor == &CommandLineParser::isForcePreviewGeneration);
            // The inner parentheses are needed, since a call binds tighter than the member-pointer
            // operator.
            EXPECT_EQ((parser.*other.accessor)(), expected) << flag.option << " -> " << other.option;
        }
    }
}

TEST_F(CommandLineFixture, TheHelpListsTheVisibleOptionsInOrderAndHidesTheOthers)
{
    CommandLineParser parser;
    const QString help = parser.helpText();
    EXPECT_TRUE(help.contains(QStringLiteral("Command line options for Tavrel Limnex")));
    // Qt wraps long descriptions.
    EXPECT_TRUE(help.simplified().contains(QStringLiteral("*.fbx *.abc *.obj *.dae *.ply and *.gltf")));
    int previous = -1;
    for (const char* option : { "--help", "--version", "--mesh <meshPath>", "--mesh-map <meshMaps>", "--split-by-udim",
             "--export-path <exportPath>", "--disable-version-checking", "--enable-remote-scripting",
             "--downscale-viewport <downscale-factor>", "--vram-budget <vram-budget>", "Arguments:", "projectPath" }) {
        // Each search starts just past the previous hit, so an option that is present but out of
        // order is not found. A miss gives -1, which fails the comparison and restarts the next
        // search from the beginning of the text.
        const int at = help.indexOf(QLatin1String(option), previous + 1);
        EXPECT_GT(at, previous) << option;
        previous = at;
    }
    // The added space makes the whole name match, so a longer option that merely begins the same
    // way does not count.
    for (const char* hidden :
        { "--test", "--debug", "--style", "--profile-particles", "--default-project", "--clear-resources-metadata",
            "--disable-local-preview-cache", "--force-preview-generation", "--disable-tessellation" })
        EXPECT_FALSE(help.contains(QLatin1String(hidden) + QLatin1Char(' '))) << hidden;
}

TEST_F(CommandLineFixture, ProcessShowsTheBoxAndGivesTheExitCode)
{
    struct Case
    {
        QStringList arguments;
        bool goesOn;
        int exitCode;
        QString boxName; // empty: no box
        QString textStart;
        QString textPart;
    };
    const Case cases[] = {
        { { "--help" }, false, 0, "command_line_parser_help_message_box", "<html><head/><body><pre>",
            "--mesh &lt;meshPath&gt;" },
        { { "--version" }, false, 0, "command_line_parser_version_message_box", "Tavrel Limnex ", "+" },
        { { "--frobnicate" }, false, 1, "command_line_parser_error_message_box",
            "<html><head/><body><h2>Unknown option 'frobnicate'.</h2><pre>", "--mesh &lt;meshPath&gt;" },
        // The error text names the user's path: its markup characters are escaped.
        { { "--mesh-map", "$D/<b>x</b>.png" }, false, 1, "command_line_parser_error_message_box",
            "<html><head/><body><h2>The map ", "/&lt;b&gt;x&lt;/b&gt;.png doesn't exist!</h2>" },
        { {}, true, 0, "", "", "" },
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each row starts empty; a row without a box then
        // compares an empty name with an empty one. They also come before the timer, which
        // therefore goes first and cannot write to dead strings.
        QString boxName, boxTitle, boxText;
        QTimer closer;
        // process() does not return while its box is open, so the box has to be answered from
        // within its own event loop. The timer repeats because the box may not be up at the first
        // tick.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxName = box->objectName();
                boxTitle = box->windowTitle();
                boxText = box->text();
                // The click ends the box, so its name, title and text are copied before it.
                box->button(QMessageBox::Ok)->click();
            }
        });
        closer.start(20);
        CommandLineParser parser;
        EXPECT_EQ(parser.process(line(c.arguments)), c.goesOn) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parser.exitCode(), c.exitCode);
        EXPECT_EQ(boxName, c.boxName);
        if (c.boxName.isEmpty())
            continue;
        EXPECT_EQ(boxTitle, QStringLiteral("Tavrel Limnex"));
        EXPECT_TRUE(boxText.startsWith(c.textStart)) << boxText.left(200).toStdString();
        EXPECT_TRUE(boxText.contains(c.textPart)) << boxText.left(400).toStdString();
    }
}

TEST(CommandLineParser, TheBuildStringStartsWithTheVersionAndItsBuildNumber)
{
    const QString build = Qvx::buildString();
    const QStringList parts = build.split(QLatin1Char('+'));
    // Fatal, because parts[1] is read below. A string shaped like 1.2.3+a.b.c.d.e.f passes: one
    // plus sign, three dotted parts before it and six after.
    ASSERT_EQ(parts.size(), 2) << build.toStdString();
    EXPECT_EQ(parts[0].split(QLatin1Char('.')).size(), 3);
    EXPECT_EQ(parts[1].split(QLatin1Char('.')).size(), 6) << build.toStdString();
    EXPECT_EQ(CommandLineParser::versionBoxText(), QStringLiteral("Tavrel Limnex ") + build);
}
