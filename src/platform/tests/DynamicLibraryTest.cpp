/*
 * Exercises the loader wrapper with a small fixture library whose path comes in as a macro. The
 * cases cover where a name is looked for, what the error code and text hold after a failure, and
 * that the search directory is stored unchanged. Since that directory is shared by the whole
 * process, the fixture class clears it before and after each test.
 */
#include "platform/src/DynamicLibrary.h"

#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

const QString answerPath = QStringLiteral(LIMNEX_ANSWER_LIBRARY);
// The same library split into name and folder, so that the tests can offer it as a bare name or as
// a path.
const QString answerName = QFileInfo(answerPath).fileName();
const QString answerFolder = QFileInfo(answerPath).absolutePath();

class DynamicLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { DynamicLibrary::setSearchDirectory(QString()); }
    void TearDown() override { DynamicLibrary::setSearchDirectory(QString()); }

    // The -1 keeps a missing symbol apart from the answer the tests expect, 42.
    static int answerOf(DynamicLibrary::Module module)
    {
        auto function = reinterpret_cast<int (*)()>(DynamicLibrary::symbol(module, "platformFixtureAnswer"));
        return function != nullptr ? function() : -1;
    }
};

TEST_F(DynamicLibraryTest, ABareNameIsLookedForInTheSearchDirectoryFirst)
{
    struct Case
    {
        const char* what;
        QString searchDirectory;
        QString file;
        bool loads;
    };
    // "/usr" serves as a directory that does not hold the library. The last case has the right
    // file name and search directory, yet fails because the "/" in it rules out the directory
    // lookup.
    const Case cases[] = {
        { "bare name, search directory holds it", answerFolder, answerName, true },
        { "bare name, no search directory", QString(), answerName, false },
        { "bare name, search directory without it", QStringLiteral("/usr"), answerName, false },
        { "path, whatever the search directory", QStringLiteral("/usr"), answerPath, true },
        { "path to nothing", answerFolder, answerFolder + "/missing/" + answerName, false },
    };
    for (const Case& c : cases) {
        DynamicLibrary::setSearchDirectory(c.searchDirectory);
        DynamicLibrary::Module module = DynamicLibrary::load(c.file);
        EXPECT_EQ(module != nullptr, c.loads) << c.what;
        if (module != nullptr) {
            EXPECT_EQ(answerOf(module), 42) << c.what;
            EXPECT_TRUE(DynamicLibrary::unload(module)) << c.what;
        } else {
            // Read right away, as the next failing call on this thread would overwrite it.
            const int code = DynamicLibrary::lastError();
            EXPECT_NE(code, 0) << c.what;
            const QString text = DynamicLibrary::errorText(code);
            EXPECT_TRUE(text.contains(answerName)) << c.what << ": " << text.toStdString();
            EXPECT_TRUE(text.endsWith('\n')) << c.what;
        }
        EXPECT_EQ(DynamicLibrary::searchDirectory(), c.searchDirectory) << c.what;
    }
}

TEST_F(DynamicLibraryTest, AMissingSymbolOrModuleFailsWithTheLoadersText)
{
    DynamicLibrary::Module module = DynamicLibrary::load(answerPath);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(DynamicLibrary::symbol(module, "noSuchSymbol"), nullptr);
    EXPECT_EQ(DynamicLibrary::lastError(), ENOENT);
    EXPECT_TRUE(DynamicLibrary::errorText(ENOENT).contains("noSuchSymbol"));
    EXPECT_TRUE(DynamicLibrary::errorText(ENOENT).endsWith('\n'));
    EXPECT_TRUE(DynamicLibrary::unload(module));

    // The null module replaces the ENOENT left by the missing symbol with EINVAL.
    EXPECT_FALSE(DynamicLibrary::unload(nullptr));
    EXPECT_EQ(DynamicLibrary::lastError(), EINVAL);
    EXPECT_EQ(DynamicLibrary::symbol(nullptr, "platformFixtureAnswer"), nullptr);

    // A code other than the last failure's gets the system's text.
    EXPECT_EQ(DynamicLibrary::errorText(EACCES), QString::fromLocal8Bit(strerror(EACCES)) + "\n");
    EXPECT_TRUE(DynamicLibrary::errorText(0).isEmpty());
}

TEST_F(DynamicLibraryTest, TheSearchDirectoryIsKeptWhole)
{
    // 3001 characters that need not name a real folder: the setter neither shortens nor checks the
    // value.
    const QString longDirectory = "/" + QString(3000, 'd');
    DynamicLibrary::setSearchDirectory(longDirectory);
    EXPECT_EQ(DynamicLibrary::searchDirectory(), longDirectory);
}

} // namespace
} // namespace Qvx
