/*
 * Exercises shader resources on real files: their content versions, loading and saving, the
 * registered folders, and, where OpenGL is available, the programs built from them. The fixture
 * mounts a temporary directory as an archive, creates a resource context on it and records what
 * the shader log channel reports. Tests write source files into that directory, create resources
 * from their URLs and hold a lock guard while they use or reload the contents. The recorded lines
 * then show whether a failure was reported, and how often.
 */
#include "shaders/src/ResourceShader.h"

#include "archive/src/FileSystemArchive.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/QGLManager_.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/tests/SkeletonFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx::ShadersTest {

namespace {

// Keeps the messages of a single channel, so that exact counts are not disturbed by what other
// parts log.
class ChannelRecorder : public ILogDelegate
{
public:
    // The message is inserted last, so a percent sequence inside it is not taken for a
    // placeholder.
    void log(LogSeverity severity, const LogChannel& channel, const QString& message) override
    {
        if (channel == QLatin1String("ResourceShader"))
            lines << QStringLiteral("%1 %2").arg(int(severity)).arg(message);
    }
    // Counts lines, not occurrences: a line that contains the text twice adds 1.
    int count(const QString& part) const
    {
        int n = 0;
        for (const QString& line : lines)
            n += line.contains(part) ? 1 : 0;
        return n;
    }
    QStringList lines;
};

// Must match the logged text, because the tests search for it as a substring.
const char* const fallbackWarning = "Last known valid shader is currently used. Please fix the project shader.";

// The members are destroyed in reverse order: the archive goes before the registry, and the
// temporary directory is removed last.
class ResourceShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read-write, because the save tests create files through the archive.
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        context = registry.createContext(QStringLiteral("shelf"), folder.get());
        LogManager_::instance()->stopBuffering();
        LogManager_::instance()->addDelegate(recorder);
    }
    // The log manager is shared by the whole process, so a recorder left registered would go on
    // collecting during later tests.
    void TearDown() override { LogManager_::instance()->removeDelegate(recorder); }

    // The file is closed when the function returns, so its bytes are on disk before a resource
    // reads the URL. An existing file of that name is overwritten.
    QUrl write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }
    // The marker keeps an absent file apart from an empty one, which would also read as no bytes.
    QByteArray read(const QString& name)
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* context = nullptr;
    QSharedPointer<ChannelRecorder> recorder = QSharedPointer<ChannelRecorder>::create();
};

// The GL tests make an OpenGL manager, whose contexts build the programs.
class ResourceShaderGlTest : public ResourceShaderTest
{
protected:
    void SetUp() override
    {
        ResourceShaderTest::SetUp();
        manager = std::make_unique<QGLManager_>();
        // Skips where OpenGL is unusable, so the tests on the plain fixture still count on such a
        // machine.
        if (!manager->isInitialized())
            GTEST_SKIP() << "no usable OpenGL";
    }
    // Resetting the manager can leave objects waiting for deleteLater. No event loop runs here, so
    // the deletions are delivered by hand while the context and archive still exist.
    void TearDown() override
    {
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResourceShaderTest::TearDown();
    }
    std::unique_ptr<QGLManager_> manager;
};

} // namespace

TEST_F(ResourceShaderTest, VersionsIgnoreWhitespaceRunsAndAgreeWithPython)
{
    // a and b contain the same words separated by different whitespace, including a carriage
    // return and leading blanks. c differs from them in one digit.
    const QUrl a = write("a.glsl", "void shade(V2F v)\n{\n\tdiffuseShadingOutput(vec3(1));\n}\n");
    const QUrl b = write("b.glsl", "  void  shade(V2F v) {   diffuseShadingOutput(vec3(1));\r\n}");
    const QUrl c = write("c.glsl", "void shade(V2F v) { diffuseShadingOutput(vec3(0)); }");
    const QUrl empty = write("empty.glsl", "");

    const QByteArray version = shaderVersion(a);
    // 40 hexadecimal digits of the SHA-1 followed by the 7 characters of ".shader".
    ASSERT_EQ(version.size(), 40 + 7);
    EXPECT_TRUE(version.endsWith(".shader"));
    EXPECT_EQ(shaderVersion(b), version);
    EXPECT_NE(shaderVersion(c), version);
    EXPECT_EQ(shaderVersion(empty), QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709.shader"));
    // An unreadable file has an empty version, unlike an empty file, which has a proper one.
    EXPECT_TRUE(shaderVersion(QUrl::fromLocalFile(dir.filePath("absent.glsl"))).isEmpty());
    EXPECT_TRUE(shaderVersion(QUrl(QStringLiteral("nowhere://host/a.glsl"))).isEmpty());

    QProcess python;
    // Recomputes the version independently: split() drops the whitespace runs and the words are
    // joined with one space before hashing. Needs python3 on the path.
    python.start("python3",
        { "-c", "import hashlib,sys; print(hashlib.sha1(b' '.join(open(sys.argv[1],'rb').read().split())).hexdigest())",
            dir.filePath("b.glsl") });
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed() + ".shader", version);

    // No version, no resource; a version gives a valid, named, tagged one.
    EXPECT_EQ(createShaderResource("absent", QUrl::fromLocalFile(dir.filePath("absent.glsl")), context), nullptr);
    // The function hands over a raw pointer that the caller owns.
    std::unique_ptr<ResourceShader> made(createShaderResource("a.glsl", a, context));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->version(), version);
    EXPECT_EQ(made->property("originUrl").toString(), a.toString());
    EXPECT_EQ(made->context(), context);
}

TEST_F(ResourceShaderTest, LoadsSavesAndReportsWhatFails)
{
    // The accented letter takes two bytes in UTF-8, so the comparisons below also show that the
    // code is kept as raw bytes and its size counted in them.
    const QByteArray code = "// ombre portée\nvoid shade(V2F v) { diffuseShadingOutput(vec3(0.5)); }\n";
    const QUrl url = write("mine.glsl", code);
    Owner<ResourceShader> shader = ownShader("mine.glsl", url, context, AbstractResource::SHADER);
    ASSERT_TRUE(shader);
    EXPECT_NE(shader->qt_metacast("Qvx::ResourceShader"), nullptr);
    EXPECT_NE(shader->qt_metacast("FromFileResource<ResourceShader>"), nullptr);
    EXPECT_EQ(shader->allowedUsages(), AbstractResource::Usages(AbstractResource::SHADER));
    EXPECT_EQ(shader->usage(), AbstractResource::Usages(AbstractResource::SHADER));
    // Both start with a value that is not expected, which shows that fileType writes the two of
    // them, the empty type included.
    QString suffix = "x", type = "x";
    shader->fileType(suffix, type);
    EXPECT_EQ(suffix, "glsl");
    EXPECT_EQ(type, QString());
    EXPECT_EQ(shader->fileUrl(ResourceUrl()).url(), url);
    EXPECT_EQ(shader->fileUrl(ResourceUrl()).context(), context);
    // An empty URL gave the resource's own file; one that names a file is returned instead.
    const ResourceUrl hint(QUrl(QStringLiteral("other.glsl")), context);
    EXPECT_EQ(shader->fileUrl(hint).url(), hint.url());
    {
        // The block limits the guard's life, so this lock is released before the write lock is
        // taken further down.
        const ResourceLockGuard guard(ResourceLockGuard::Read, shader.get());
        EXPECT_EQ(shader->code(), code);
        EXPECT_EQ(shader->memorySize(), uint64_t(code.size()));
        shader->save(ResourceUrl(QUrl(QStringLiteral("copy.glsl")), context), QString());
    }
    EXPECT_EQ(read("copy.glsl"), code);

    // A target no archive serves.
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, shader.get());
        // A try block instead of EXPECT_THROW, because the exception's text is checked too.
        // ADD_FAILURE is reached just when nothing was thrown.
        try {
            shader->save(ResourceUrl(QUrl(QStringLiteral("nowhere://host/copy.glsl")), nullptr), QString());
            ADD_FAILURE() << "saved to nowhere";
        } catch (const save_resource_error& error) {
            EXPECT_STREQ(error.what(), "failed to create shader file");
        }
    }
    EXPECT_EQ(recorder->count("Failed to save shader.\nnowhere://host/copy.glsl"), 1)
        << recorder->lines.join('\n').toStdString();

    // The file goes: the next load logs, holds nothing and has nothing to save.
    ASSERT_TRUE(QFile::remove(dir.filePath("mine.glsl")));
    {
        // Unloading and loading change the contents, hence the write lock.
        const ResourceLockGuard guard(ResourceLockGuard::Write, shader.get());
        ASSERT_TRUE(shader->unload());
        shader->load();
        // A failed load still counts as loaded; empty code is what tells it apart.
        EXPECT_TRUE(shader->isLoaded());
        EXPECT_TRUE(shader->code().isEmpty());
        EXPECT_EQ(shader->memorySize(), 0u);
        try {
            shader->save(ResourceUrl(QUrl(QStringLiteral("copy2.glsl")), context), QString());
            ADD_FAILURE() << "saved a shader without code";
        } catch (const save_resource_error& error) {
            EXPECT_STREQ(error.what(), "can't save a null shader");
        }
    }
    EXPECT_EQ(recorder->count("Failed to load shader.\n" + url.toString()), 1)
        << recorder->lines.join('\n').toStdString();
    // The refused save must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("copy2.glsl")));
}

TEST_F(ResourceShaderTest, ExtensionsLabelAndFolderSets)
{
    // The order of the two extensions is part of the check.
    EXPECT_EQ(ResourceShader::supportedExtensions(), QStringList({ "glsl", "frag" }));
    EXPECT_EQ(ResourceShader::fileExtensions(), ResourceShader::supportedExtensions());
    EXPECT_EQ(ResourceShader::fileFilterLabel(), "Shader Files");
    EXPECT_EQ(ResourceShader::fileTypeName(), "Shader Files");
    EXPECT_EQ(ResourceShader::lastValidFragmentSourceKey(4).name(), "last_valid_fragment_source_sss_spec_emissive");
    EXPECT_EQ(ResourceShader::lastValidVertexSourceKey(0).versioning(), 1);
    EXPECT_EQ(ResourceShader::lastValidVertexSourceKey(0).version(), -1);

    // Kept in the order first added, each once: a search through them finds the same folder on every run.
    const QString first = dir.filePath("b/custom-ui"), second = dir.filePath("a/custom-ui");
    ResourceShader::addCustomUiFolder(first);
    // Both function names feed the same list, as the position check below confirms.
    ResourceShader::addCustomInterfaceFolder(second);
    ResourceShader::addCustomUiFolder(first);
    // The lists are static and may hold entries from elsewhere, so the test looks at counts and
    // relative positions, not at the whole list.
    const QStringList folders = ResourceShader::customUiFolders();
    EXPECT_EQ(folders.count(first), 1);
    EXPECT_LT(folders.indexOf(first), folders.indexOf(second));
    EXPECT_FALSE(ResourceShader::mdlFolders().contains(first));
    ResourceShader::registerMdlFolder(dir.filePath("mdl"));
    ResourceShader::addMdlFolder(dir.filePath("mdl"));
    EXPECT_EQ(ResourceShader::mdlFolders().count(dir.filePath("mdl")), 1);
}

// A good build keeps its sources in the meta data; a shader that then stops compiling falls back to them.
TEST_F(ResourceShaderGlTest, ProgramsKeepAndFallBackToTheirLastValidSources)
{
    // The characters outside ASCII must survive the build, the meta data and the later fallback,
    // where they are looked for again.
    const QByteArray good = QByteArray("// Éclairage « doux »\n") + sampleUserShader;
    Owner<ResourceShader> first = ownShader("good.glsl", write("good.glsl", good), context, {});
    ASSERT_TRUE(first);
    QString vertex, fragment;
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, first.get());
        // The array is indexed by stage: 0 is the vertex source, 4 the fragment source, and 1 is
        // filled just for tessellated programs.
        const auto& sources = first->program(ResourceShader::Variant::Default, ResourceShader::NoTessellation);
        ASSERT_FALSE(sources[4].source.isEmpty());
        EXPECT_TRUE(sources[1].source.isEmpty());
        EXPECT_TRUE(sources[4].files.join(' ').contains("good.glsl")) << sources[4].files.join(' ').toStdString();
        // Read after program(), since the successful build is what stores the sources.
        vertex = first->metaData(ResourceShader::lastValidVertexSourceKey(0)).toString();
        fragment = first->metaData(ResourceShader::lastValidFragmentSourceKey(0)).toString();
        EXPECT_EQ(vertex, sources[0].source);
        EXPECT_EQ(fragment, sources[4].source);
        // The tessellated set where the context has it.
        EXPECT_FALSE(first->program(ResourceShader::Variant::Default, 0)[1].source.isEmpty());
        // The same address again: the set is cached, and building the tessellated one in between
        // neither moved nor replaced it.
        EXPECT_EQ(&first->program(ResourceShader::Variant::Default, ResourceShader::NoTessellation), &sources);
    }
    EXPECT_EQ(recorder->count(fallbackWarning), 0);

    // Another shader that does not compile, holding those sources (as a project keeps them).
    Owner<ResourceShader> broken
        = ownShader("broken.glsl", write("broken.glsl", "void shade(V2F v) { not glsl at all; }\n"), context, {});
    ASSERT_TRUE(broken);
    broken->setMetaData(ResourceShader::lastValidVertexSourceKey(0), vertex);
    broken->setMetaData(ResourceShader::lastValidFragmentSourceKey(0), fragment);
    // Drops the first line, the version directive, because the fallback is assembled behind a
    // preamble of its own.
    const QString storedBody = fragment.mid(fragment.indexOf('\n') + 1);
    // Guards the searches below: an empty string is contained in every string and would let them
    // pass.
    ASSERT_GT(storedBody.size(), 100);
    // Not loaded yet: empty sources, no build.
    EXPECT_TRUE(broken->program(0, ResourceShader::NoTessellation)[4].source.isEmpty());
    {
        // Before this guard the call returned empty sources; with the lock held, the resource is
        // loaded and program() can build.
        const ResourceLockGuard guard(ResourceLockGuard::Read, broken.get());
        const auto& sources = broken->program(0, ResourceShader::NoTessellation);
        // The stored program after its version line, behind the assembly's own preamble.
        EXPECT_TRUE(sources[4].source.contains(storedBody)) << sources[4].source.toStdString();
        EXPECT_TRUE(sources[4].source.contains(QString::fromUtf8("« doux »")));
        EXPECT_EQ(recorder->count(fallbackWarning), 1);
        // No fallback stored for the shadow variant: empty, and no warning.
        EXPECT_TRUE(broken->program(1, ResourceShader::NoTessellation)[4].source.isEmpty());
        // Still 1: the warning belongs to a fallback that was really used.
        EXPECT_EQ(recorder->count(fallbackWarning), 1);
        EXPECT_TRUE(broken->program(9, 0)[4].source.isEmpty()); // no such variant
    }
    // Unloaded and loaded again: rebuilt, nothing logged a second time.
    {
        const ResourceLockGuard guard(ResourceLockGuard::Write, broken.get());
        ASSERT_TRUE(broken->unload());
        broken->load();
    }
    // Emptied so that the comparison at the end sees what the rebuild logs and nothing older.
    recorder->lines.clear();
    const ResourceLockGuard guard(ResourceLockGuard::Read, broken.get());
    EXPECT_TRUE(broken->program(0, ResourceShader::NoTessellation)[4].source.contains(storedBody));
    // Comparing the whole list, instead of its size, prints the unexpected lines when this fails.
    EXPECT_EQ(recorder->lines, QStringList());
}

} // namespace Qvx::ShadersTest
