/*
 * Checks how the folder for a run's temporary files is chosen, recorded, switched and removed, and
 * how a process decides that it runs alone. The fixture tests work on process-wide state: an
 * environment variable, a QSettings value and the single manager instance. They put a location in
 * place first, then call createInstance, then look at the run folder made below that root, so that
 * order has to stay. The tests outside the fixture need no manager and pass process names or
 * leftover files straight to free functions.
 */
#include "utils/src/TempDirManager.h"

#include "testsupport/src/GlTestContext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qvx;

namespace {
// googletest builds a new object of this class for each test, so `dir` is a new folder every time
// and tests share no files through it.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings of their own: parallel test processes share the standard locations.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
        // Both formats are redirected because a plain `QSettings settings;` uses whichever format
        // is the default. setPath has no effect on QSettings objects that already exist, so it has
        // to come before the code under test opens any.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
        // A value inherited from the shell would win over the roots that the tests store.
        qunsetenv("TAVREL_LIMNEX_TEMP_LOCATION");
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT, so a manager never leaks into the next test.
        // It runs before `dir` is destroyed, which lets the manager remove its run folder while
        // the root still exists. Tests that already destroyed the instance get here as well, so a
        // second call has to be harmless.
        TempDirManager_::destroyInstance();
        qunsetenv("TAVREL_LIMNEX_TEMP_LOCATION");
    }
    // Reads the setting directly instead of asking the manager, so the tests see what was really
    // saved. A missing key gives an empty string.
    QString storedRoot() const
    {
        QSettings settings;
        return settings.value("TempDir/currentRoot").toString();
    }

    QTemporaryDir dir { testTempDir() + "/temp-XXXXXX" };
};

// Tells whether `runFolder` is an existing folder directly inside `root`. The name has to be 23
// characters long: the prefix takes 17, which leaves six for the random part.
bool isRunFolderIn(const QString& runFolder, const QString& root)
{
    const QFileInfo info(runFolder);
    return info.isDir() && info.absolutePath() == QDir(root).absolutePath()
        && info.fileName().startsWith("TavrelLimnex-Tmp-") && info.fileName().size() == 23;
}
} // namespace

TEST_F(TempDirTest, EnvironmentOverrideWinsAndCannotBeSwitched)
{
    // Neither level of this path exists yet, so the manager has to create both before it can place
    // a run folder there.
    const QString forced = dir.filePath("forced/deeper");
    qputenv("TAVREL_LIMNEX_TEMP_LOCATION", forced.toLocal8Bit());
    EXPECT_TRUE(isTempLocationOverridden());
    EXPECT_EQ(configuredTempLocation(), forced);
    TempDirManager_* manager = TempDirManager_::createInstance(true);
    ASSERT_NE(manager->currentRoot(), nullptr);
    EXPECT_TRUE(isRunFolderIn(*manager->currentRoot()->path(), forced));

    int changes = 0;
    QObject::connect(manager, &TempDirManager_::tempDirChanged, [&] { ++changes; });
    // While the variable is set, a switch is refused even for a usable folder. The refusal must
    // leave no trace: no signal, no stored value and the same run folder.
    EXPECT_FALSE(manager->setRoot(std::make_unique<TempRoot>(QDir(dir.filePath("chosen")))));
    EXPECT_FALSE(storeTempRootLocation(dir.filePath("chosen")));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(storedRoot().isEmpty());
    EXPECT_TRUE(isRunFolderIn(*manager->currentRoot()->path(), forced));
}

TEST_F(TempDirTest, StoredRootAppliesWhenTheVariableIsEmpty)
{
    qputenv("TAVREL_LIMNEX_TEMP_LOCATION", "");
    ASSERT_TRUE(storeTempRootLocation(dir.filePath("stored")));
    EXPECT_FALSE(isTempLocationOverridden());
    TempDirManager_* manager = TempDirManager_::createInstance(true);
    EXPECT_TRUE(isRunFolderIn(*manager->currentRoot()->path(), dir.filePath("stored")));

    // An unusable stored root falls back to the system temporary location.
    TempDirManager_::destroyInstance();
    // In Linux's sysfs this `possible` is a regular file, so no folder can be created beneath it,
    // not even by root. Storing the path still succeeds: it is put to use only when the manager is
    // created.
    ASSERT_TRUE(storeTempRootLocation("/sys/devices/system/cpu/possible/tmp"));
    manager = TempDirManager_::createInstance(true);
    EXPECT_TRUE(isRunFolderIn(*manager->currentRoot()->path(), QDir::tempPath()));
    // The fallback holds for this run only and leaves the stored choice as it was.
    EXPECT_EQ(storedRoot(), "/sys/devices/system/cpu/possible/tmp");
}

TEST_F(TempDirTest, RunFoldersOfEarlierRunsAreRemovedOnlyBySoleInstances)
{
    // Two entries for the clean-up list: one folder that exists and has content, and one that is
    // listed but no longer on disk.
    const QString leftover = dir.filePath("old/TavrelLimnex-Tmp-crashed");
    QDir().mkpath(leftover + "/content");
    const QString missing = dir.filePath("old/TavrelLimnex-Tmp-gone");
    writePathsToClean({ leftover, missing });
    ASSERT_TRUE(storeTempRootLocation(dir.filePath("root")));

    // Another instance runs: its folders may be among the listed ones.
    TempDirManager_* manager = TempDirManager_::createInstance(false);
    // A copy of the path, because it is still needed after the manager is destroyed.
    const QString first = *manager->currentRoot()->path();
    EXPECT_TRUE(QFileInfo::exists(leftover));
    // The new run folder joins the list while both older entries stay, even the one whose folder
    // is missing.
    EXPECT_EQ(readPathsToClean(), (std::set<QString> { first, leftover, missing }));
    TempDirManager_::destroyInstance();
    EXPECT_FALSE(QFileInfo::exists(first)); // a normal end removes the run folder
    EXPECT_TRUE(QDir(dir.filePath("root")).exists());

    // Now the old folder is deleted with its content, and the missing one is dropped from the list
    // too. Only the folder of the new run remains listed.
    manager = TempDirManager_::createInstance(true);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(readPathsToClean(), (std::set<QString> { *manager->currentRoot()->path() }));
}

TEST_F(TempDirTest, TemporaryItemsAndRootSwitch)
{
    EXPECT_EQ(createTemporaryDir(), nullptr); // no manager yet
    ASSERT_TRUE(storeTempRootLocation(dir.filePath("first")));
    TempDirManager_* manager = TempDirManager_::createInstance(true);
    // Copied now because currentRoot() points to another folder after the switch below.
    const QString firstRun = *manager->currentRoot()->path();

    auto unnamed = createTemporaryDir();
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(QFileInfo(unnamed->path()).absolutePath(), firstRun);
    EXPECT_TRUE(QFileInfo(unnamed->path()).fileName().startsWith("tl_tmp-"));
    // Seven characters of prefix and six random ones make 13.
    EXPECT_EQ(QFileInfo(unnamed->path()).fileName().size(), 13);
    auto named = createTemporaryDir("svt-cache");
    ASSERT_NE(named, nullptr);
    // Qt's template rule: a separator and six random characters follow a name without "XXXXXX".
    EXPECT_TRUE(QRegularExpression("^svt-cache[.-]......$").match(QFileInfo(named->path()).fileName()).hasMatch())
        << named->path().toStdString();
    // The X's sit before the suffix, so the random part replaces them and the extension survives.
    auto file = createTemporaryFile("export-XXXXXX.png");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isOpen());
    EXPECT_TRUE(file->fileName().endsWith(".png"));

    int changes = 0;
    QObject::connect(manager, &TempDirManager_::tempDirChanged, [&] { ++changes; });
    EXPECT_FALSE(manager->setRoot(nullptr));
    auto invalid = std::make_unique<TempRoot>(QDir("/sys/devices/system/cpu/possible/x"));
    EXPECT_FALSE(invalid->isValid());
    EXPECT_FALSE(manager->setRoot(std::move(invalid)));
    // The null and the invalid root above must not emit the signal, so this accepted switch brings
    // the count to exactly 1.
    ASSERT_TRUE(manager->setRoot(std::make_unique<TempRoot>(QDir(dir.filePath("second")))));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(storedRoot(), QDir(dir.filePath("second")).absolutePath());
    const QString secondRun = *manager->currentRoot()->path();
    EXPECT_TRUE(isRunFolderIn(secondRun, dir.filePath("second")));
    EXPECT_EQ(readPathsToClean().count(secondRun), 1u);

    EXPECT_TRUE(QFileInfo::exists(named->path())); // made before the switch, still there
    auto later = createTemporaryDir("after");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(QFileInfo(later->path()).absolutePath(), secondRun);
    // The items are released while their run folders still exist. Once the manager is gone as
    // well, neither run folder may be left, including the one that stopped being current at the
    // switch.
    unnamed.reset();
    named.reset();
    file.reset();
    later.reset();
    TempDirManager_::destroyInstance();
    EXPECT_FALSE(QFileInfo::exists(firstRun));
    EXPECT_FALSE(QFileInfo::exists(secondRun));
}

TEST(OtherInstances, DecisionFromProcessNames)
{
    // The answer is true when exactly one name contains ours, the one being this process itself.
    // Two matches mean another instance. No match, as in the last two rows, proves nothing about
    // being alone, so it counts as false.
    const struct
    {
        QStringList names;
        bool sole;
    } cases[] = {
        { { "bash", "TavrelLimnex" }, true },
        { { "TavrelLimnex", "TavrelLimnex" }, false },
        { { "TavrelLimnex", "TavrelLimnexHelper" }, false }, // a name merely containing ours counts
        { { "tavrellimnex" }, false }, // case-sensitive
        { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSoleInstance(c.names, "TavrelLimnex"), c.sole) << c.names.join(',').toStdString();

    // The test program is one process that is sure to be running, so its full file name has to be
    // in the list.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(runningProcessNames().contains(self));
}

TEST(OtherInstances, LeftoversNamedAfterTheApplication)
{
    QTemporaryDir dir(testTempDir() + "/leftovers-XXXXXX");
    QDir().mkpath(dir.filePath("Tavrel Limnex-abc123/inner"));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind.
    QFile(dir.filePath("Tavrel Limnex.x1y2z3")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("unrelated")).open(QIODevice::WriteOnly);
    // Entries go when the application name is followed by a dash or a dot, and a folder goes
    // together with its content. The unrelated file must survive.
    removeApplicationTempLeftovers(QDir(dir.path()), "Tavrel Limnex");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "unrelated" });
}
