/*
 * Checks two scope objects that change a process-wide folder, one for library search and one for
 * the current directory, and put the old one back when they end.
 */
#include "iray/src/FileUtils.h"
#include "iray/src/ScopedCurrentDir.h"
#include "iray/src/ScopedDllDirectory.h"
#include "platform/src/DynamicLibrary.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx::IRay::IRayTools {
namespace {

TEST(ScopedDllDirectory, SetsTheFolderAndPutsBackTheFirst2017CharactersOfTheOneBefore)
{
    // 3000 characters with the slash, well over the 2017 that are put back.
    const QString longDirectory = "/" + QString(2999, 'd');
    struct Case
    {
        QString before;
        QString after;
    };
    const Case cases[] = { { "/short", "/short" }, { "", "" }, { longDirectory, longDirectory.left(2017) } };
    for (const Case& c : cases) {
        DynamicLibrary::setSearchDirectory(c.before);
        {
            ScopedDllDirectory scope("/during");
            EXPECT_EQ(DynamicLibrary::searchDirectory(), QString("/during"));
        }
        EXPECT_EQ(DynamicLibrary::searchDirectory(), c.after) << c.before.size();
    }
    // The search folder belongs to the whole process, so it is cleared for later tests.
    DynamicLibrary::setSearchDirectory(QString());
}

TEST(ScopedCurrentDir, MakesTheFolderCurrentForItsScopeAndAnEmptyFolderChangesNothing)
{
    QTemporaryDir folder;
    const std::string before = currentPath();
    {
        ScopedCurrentDir scope(folder.path().toStdString());
        // Canonical paths are compared because the temporary folder may be reached through a link.
        EXPECT_EQ(QDir::current().canonicalPath(), QDir(folder.path()).canonicalPath());
        ScopedCurrentDir empty("");
        EXPECT_EQ(QDir::current().canonicalPath(), QDir(folder.path()).canonicalPath());
    }
    EXPECT_EQ(currentPath(), before);
}

} // namespace
} // namespace Qvx::IRay::IRayTools
