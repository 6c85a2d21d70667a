#include "platform/src/ProcessList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
