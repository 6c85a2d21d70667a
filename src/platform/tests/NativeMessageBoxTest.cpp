/*
 * Replaces xmessage with a shell script put first on PATH, so that the exit code can be chosen and
 * the arguments inspected without any window.
 */
#include "platform/src/NativeMessageBox.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx::Platform {
namespace {

// The answer is xmessage's exit code; without a display the text goes to stderr and the answer is Ignore.
TEST(NativeMessageBox, AnswersWhatTheUserPressedOrIgnoreWithoutADisplay)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("arguments.txt"));
    QFile script(folder.filePath(QStringLiteral("xmessage")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes one argument per line, replacing the log of the run before, and exits with
    // the number found in the file "answer".
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit \"$(cat '%2')\"\n")
                     .arg(log, folder.filePath(QStringLiteral("answer")))
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("PATH", QFile::encodeName(folder.path()) + ':' + path);
    // Only has to be non-empty for the xmessage branch to be taken; the script never connects to a
    // display.
    qputenv("DISPLAY", ":98");
    // The code 1 belongs to no button, so it must come back as Ignore.
    const struct
    {
        const char* exitCode;
        NativeMessageBox::Answer answer;
    } cases[] = { { "2", NativeMessageBox::Abort }, { "3", NativeMessageBox::Retry }, { "4", NativeMessageBox::Ignore },
        { "1", NativeMessageBox::Ignore } };
    for (const auto& c : cases) {
        QFile answer(folder.filePath(QStringLiteral("answer")));
        ASSERT_TRUE(answer.open(QIODevice::WriteOnly));
        answer.write(c.exitCode);
        // Closing writes the code out before the script reads it.
        answer.close();
        EXPECT_EQ(
            NativeMessageBox::abortRetryIgnore(QStringLiteral("Caption"), QStringLiteral("Text; $(no)")), c.answer)
            << c.exitCode;
    }
    // The text with ";" and "$(no)" must arrive unchanged as the last line, which shows that no
    // shell expanded it.
    QFile arguments(log);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(arguments.readAll()),
        "-center\n-title\nCaption\n-buttons\nAbort:2,Retry:3,Ignore:4\n-default\nIgnore\nText; $(no)\n");

    qunsetenv("DISPLAY");
    EXPECT_EQ(NativeMessageBox::abortRetryIgnore(QStringLiteral("Caption"), QStringLiteral("Text")),
        NativeMessageBox::Ignore);
    qputenv("PATH", path);
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}

} // namespace
} // namespace Qvx::Platform
