#include "platform/src/ProcessList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A process folder: the executable's link where it can be read, else the command name; other entries are no
// processes.
TEST(ProcessList, ReadsTheExecutableOrElseTheCommandName)
{
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    QDir root(proc.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("12")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/opt/limnex/TavrelLimnex"), root.filePath(QStringLiteral("12/exe"))));
    ASSERT_TRUE(root.mkpath(QStringLiteral("34")));
    QFile comm(root.filePath(QStringLiteral("34/comm")));
    ASSERT_TRUE(comm.open(QIODevice::WriteOnly));
    comm.write("TavrelLimnex\n");
    comm.close();
    ASSERT_TRUE(root.mkpath(QStringLiteral("self")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("56"))); // gone meanwhile: nothing readable

    QStringList names = Qvx::Platform::ProcessList::executableNames(proc.path());
    names.sort();
    EXPECT_EQ(names, QStringList({ "TavrelLimnex", "TavrelLimnex" }));
    EXPECT_EQ(Qvx::Platform::ProcessList::count(names, QStringLiteral("TavrelLimnex")), 2);
    EXPECT_EQ(Qvx::Platform::ProcessList::count(names, QStringLiteral("Other")), 0);
    EXPECT_EQ(Qvx::Platform::ProcessList::count(names, QString()), 0);
}

TEST(ProcessList, TheRunningTestIsListed)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_GE(Qvx::Platform::ProcessList::count(Qvx::Platform::ProcessList::executableNames(), self), 1);
}

// The mapped files of a process, each once: its executable and its libraries, not the anonymous mappings.
TEST(ProcessList, ModulesAreTheFilesMappedIntoTheProcess)
{
    QTemporaryDir proc;
    ASSERT_TRUE(QDir(proc.path()).mkpath(QStringLiteral("77")));
    QFile maps(proc.filePath(QStringLiteral("77/maps")));
    ASSERT_TRUE(maps.open(QIODevice::WriteOnly));
    maps.write("55d0-55d1 r--p 00000000 fd:00 1 /usr/bin/explorer.exe\n"
               "7f00-7f01 r-xp 00000000 fd:00 2 /opt/x/DBROverlayIconBackuped.dll\n"
               "7f01-7f02 r--p 00001000 fd:00 2 /opt/x/DBROverlayIconBackuped.dll\n"
               "7f03-7f04 rw-p 00000000 00:00 0 \n"
               "7ffd-7ffe rw-p 00000000 00:00 0 [stack]\n"
               "7f05-7f06 r--p 00000000 fd:00 3 /opt/with space/lib a.so\n");
    maps.close();
    EXPECT_EQ(Qvx::Platform::ProcessList::moduleNames(QStringLiteral("77"), proc.path()),
        QStringList({ "explorer.exe", "DBROverlayIconBackuped.dll", "lib a.so" }));
    EXPECT_TRUE(Qvx::Platform::ProcessList::moduleNames(QStringLiteral("78"), proc.path()).isEmpty());

    // This very process: listed with its id, and Qt among its modules.
    const QString self = QString::number(QCoreApplication::applicationPid());
    bool listed = false;
    for (const Qvx::Platform::ProcessEntry& process : Qvx::Platform::ProcessList::processes())
        listed = listed || process.pid == self;
    EXPECT_TRUE(listed);
    // The mapped file, not the link to it: "libQt5Core.so.5.15.8".
    EXPECT_FALSE(
        Qvx::Platform::ProcessList::moduleNames(self).filter(QRegularExpression("^libQt5Core\\.so")).isEmpty());
}
